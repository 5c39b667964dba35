#pragma once

#include "terminal/windows/base/frmbasedlgex.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <memory>

class QCheckBox;
class TCaptionAdapter;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class TClickLabel;
class TClientConfig;
class TLoginActions;
class TSoftDistribution;
class TSYSResources;
class QLabel;
class TWaitCursor;

// What the login window works with: the data module's distribution, configuration and text
// table, the login actions, the program folder (pictures, "confirm.rtf", language files) and
// what its dialogs (registration, agreement) need.
struct TLoginEnv
{
    TSoftDistribution *Distribution = nullptr;
    TClientConfig *Config = nullptr;
    TSYSResources *Resources = nullptr;
    TLoginActions *Actions = nullptr;
    QString ProgramFolder;
    TDlgEnv DialogEnv;
};

// The borderless start window: language, account type, account and password, proxy and line
// settings, registration of a practice account, the market-entry agreement, and the login with
// the session loading and its progress. Ends with Accepted when the account is logged in and
// loaded; the program entry then creates the main window.
//
// While a login (or its loading) runs, the whole window is disabled except the close picture, the
// wait cursor shows and a line says what runs; closing meanwhile gives the running request up at
// once and ends the window without going on.
class TfrmLoginX final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmLoginX)

public:
    explicit TfrmLoginX(const TLoginEnv &env, QWidget *parent = nullptr);
    ~TfrmLoginX() override;

    // Shows a login window working with Env modally; True when it ended with OK.
    static bool ExecuteLogin(const TLoginEnv &Env);

    // Handlers of the design.
    void cmblanguageChange();
    void BitBtn4Click();
    void BitBtn1Click();
    void Label4Click();
    void lblConfirmClick();
    void lblHomePageClick();
    void Image2Click();

    // Progress of the session loading.
    void LoadProgressStart(int Max);
    void LoadProgressStep(int Value);
    void LoadProgressDone();

    // The drag area: the top 50 pixels, outside the close picture grown by 1 pixel.
    bool IsCaptionArea(const QPoint &pos) const;
    // A login (or its loading) is running.
    bool Busy() const { return m_busy; }
    // A plain background for a window of this size, for installations without "login.png".
    static QPixmap PlainBackground(const QSize &size, const QString &title);

    // Components by their design names (the tests drive them too).
    QLabel *Image1 = nullptr;
    TClickLabel *Image2 = nullptr;
    QWidget *RzPanel1 = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *cmbtype = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cmblanguage = nullptr;
    QLabel *Label9 = nullptr;
    QComboBox *cmbUser = nullptr;
    QLabel *Label10 = nullptr;
    QLineEdit *edtPwd = nullptr;
    TClickLabel *Label4 = nullptr;
    QCheckBox *chbConfirm = nullptr;
    TClickLabel *lblConfirm = nullptr;
    QCheckBox *chbRemind = nullptr;
    QLabel *Label12 = nullptr;
    TClickLabel *lblHomePage = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QWidget *pnOption = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *cmbNet = nullptr;
    QLabel *Label11 = nullptr;
    QComboBox *cmbServer = nullptr;
    QLabel *Label5 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLabel *Label7 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLabel *Label8 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QPushButton *AdvGlowButton1 = nullptr;
    // What a running login is doing (shown only meanwhile).
    QLabel *lblStatus = nullptr;
    // Where the typing starts: the account field, or the password when an account is remembered.
    QWidget *FirstInput() const;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void CreateComponents();
    void FormCreate();
    void SetBusy(bool busy);
    // The line and server lists' own entries ("自动选择", the two lines) in the chosen language.
    void ApplyLineTexts();
    bool CopyProxySettings();
    void SaveUserChoices(int line, int server);
    void ShowError(const QString &text);
    void RequestClose();
    QString ProgramFile(const QString &name) const;

    TLoginEnv m_env;
    // The design captions, put back before a language is applied: a language whose file lacks
    // an entry shows the design text, not the text of the language chosen before.
    std::unique_ptr<TCaptionAdapter> m_design;
    bool m_busy = false;
    bool m_closeRequested = false;
    bool m_selectRefusedPassword = false;
    std::unique_ptr<TWaitCursor> m_waitCursor;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
