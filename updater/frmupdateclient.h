#pragma once

#include "updater/logic/updateprocess.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <thread>

class QLabel;
class QToolButton;
class TFtpClient;
class TSoftDistribution;
class TUpdateItems;

// The updater's only window: a borderless splash with the program's title, a status line with
// its animation, the firm's name and a close glyph. After a short pause it runs the update on a
// worker thread, then starts the installed program and closes; a failed update is shown for a
// few seconds (or until the window is clicked) first. A program that cannot be started is named
// in a box with the system's reason before the window closes. The close glyph asks first; Yes
// aborts the transfer and closes without starting anything.
class TfrmUpdateClient final : public QWidget
{
    Q_OBJECT

public:
    struct TOptions
    {
        QString ProgramFolder;                                    // the updater's own folder
        std::function<std::unique_ptr<TFtpClient>()> MakeFtp;     // the libcurl client when empty
        std::function<bool(QWidget *, const QString &)> AskYesNo; // the question box when empty
        TUpdateProcess::TStarter StartProgram;                    // a detached process when empty
        std::function<void(QWidget *, const QString &)> Inform;   // the error box when empty
        int PauseMs = 500;                                        // each of the two pauses while the window is set up
        int StartTimerMs = 1000;
        int StatusTimerMs = 1000;
        // A failed update stays on screen this long (or until the window is clicked) before the
        // program starts, so that "更新失败." can be read.
        int FailureHoldMs = 4000;
    };

    static constexpr int Width = 417;
    static constexpr int Height = 344;

    explicit TfrmUpdateClient(TOptions options, QWidget *parent = nullptr);
    ~TfrmUpdateClient() override;
    Q_DISABLE_COPY_MOVE(TfrmUpdateClient)

    void ShowStatus(const QString &text);
    QString StatusText() const;

signals:
    // The run is over: the program was started (Started) or the user closed the window.
    void Finished(bool updated, bool started);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class TView;

    void FormCreate();
    void StartTimerTick();
    void StatusTimerTick();
    void CloseGlyphClicked();
    void RunFinished(bool updated);
    void StartProgram(bool updated);
    void EndFailureHold();
    void StopWorker();

    TOptions m_options;
    std::unique_ptr<TSoftDistribution> m_distribution;
    std::unique_ptr<TUpdateItems> m_items;
    std::unique_ptr<TFtpClient> m_ftp;
    std::unique_ptr<TView> m_view;
    std::unique_ptr<TUpdateProcess> m_process;
    std::thread m_worker;
    QTimer m_startTimer;
    QTimer m_statusTimer;
    QLabel *m_headline = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_company = nullptr;
    QToolButton *m_close = nullptr;
    bool m_distributionLoaded = false;
    bool m_asking = false; // the close question is open
    bool m_pendingFinish = false;
    bool m_pendingUpdated = false;
    bool m_done = false;    // started the program or closed by the user
    bool m_holding = false; // a failed update is being shown
    bool m_held = false;    // ... and has been: once is enough
    QTimer m_holdTimer;
};
