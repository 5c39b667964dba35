#pragma once

#include "public/gui/dialogptr.h"
#include "terminal/core/config/textformat.h"
#include "terminal/core/records/traderesultrec.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QTimer>

#include <memory>
#include <utility>

class TClientTrading;
class TCustomerItem;
class TProducts;
class TSYSResources;
class TTickContainer;
class TTickUpdateObserver;
struct TTickRec;

// What a dialog reaches through the data module. FromAppDM() takes everything from the one
// data module; tests hand in their own objects.
struct TDlgEnv
{
    TSYSResources *Resources = nullptr;
    TTickContainer *TickStore = nullptr;
    TProducts *Products = nullptr;
    TCustomerItem *Customer = nullptr;
    TClientTrading *Session = nullptr;
    QString ProgramFolder; // where the installation's files lie ("confirm.rtf", pictures)

    static TDlgEnv FromAppDM();
};

// The base of the terminal's dialogs (order dialogs, account dialogs, registration, agreement,
// broadcast viewer). It gives every dialog
//   - its captions translated from the text table when it is created (ApplyCaptions for what
//     the translation by name does not reach: combo-box items, texts built from parts);
//   - an optional live price feed: EnableTicks() during creation; one second later the
//     dialog's tick observer joins the tick store and every tick reaches HandleTick, until the
//     dialog closes or goes;
//   - the hook through which the trading session hands over the result of an order the dialog
//     sent: a dialog that waits for one registers itself with Session()->SetTradeDlg(this) and
//     clears it (SetTradeDlg(nullptr)) when it goes; HandleTradeResult then receives the result;
//   - short access to the text table, the tick store, the products, the customer and the session.
//
// Creation has two steps, so that the derived class's hooks run on the finished object: the
// constructor only builds the widgets (each translated one carrying its design name), and
// Create() then runs FormCreate(). A derived FormCreate() calls the base first:
//
//     class TfrmExample final : public TfrmBaseDlgEx
//     {
//     public:
//         explicit TfrmExample(QWidget *parent = nullptr);  // builds widgets, sets object names
//     protected:
//         void FormCreate() override { TfrmBaseDlgEx::FormCreate(); EnableTicks(); ... }
//         void ApplyCaptions() override { cmbSide->addItem(GetResText("Sell", u"卖出"_s)); }
//         void HandleTick(TTickUpdateObserver *, const TTickRec &tick) override { ... }
//     };
//
//     auto dlg = TfrmBaseDlgEx::Create<TfrmExample>(this);
//     if (dlg->exec() == QDialog::Accepted && dlg) ...
//
// The form's object name is its text-table class id ("frmExample"); tag 99 on a widget (SetTag)
// keeps its design text. HandleTick runs while the tick observer's lock is held: it must not
// open a window or wait.
class TfrmBaseDlgEx : public QDialog, public TTradeResultReceiver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmBaseDlgEx)

public:
    ~TfrmBaseDlgEx() override;

    // Builds T with Args, then runs its creation with the data module's objects (or Env's).
    template <class T, class... A> static TDialogPtr<T> Create(A &&...args)
    {
        return CreateWith<T>(TDlgEnv::FromAppDM(), std::forward<A>(args)...);
    }
    template <class T, class... A> static TDialogPtr<T> CreateWith(const TDlgEnv &env, A &&...args)
    {
        TDialogPtr<T> dialog(new T(std::forward<A>(args)...));
        static_cast<TfrmBaseDlgEx *>(dialog.get())->Construct(env);
        return dialog;
    }

    // Ticks: EnableTicks starts the one-shot registration timer (1000 ms); StopTicks takes the
    // observer out of the tick store. A dialog that closed before the timer fired never
    // registers.
    void EnableTicks();
    void StopTicks();
    bool Registered() const { return m_registered; }
    TTickUpdateObserver &Observer() const { return *m_observer; }
    // The registration timer ("Timer1").
    QTimer &Timer1() { return m_timer1; }

    // The shared text Name of the text table (class id empty); a missing key is added with
    // Default. Default itself when there is no text table.
    QString GetResText(const QByteArray &Name, const QString &Default) const;
    // The same filled with Args through the safe formatter (Default is the fallback format).
    QString FormatResText(const QByteArray &Name, const QString &Default, const TextArgs &Args) const;
    // A text of this form alone (class id: the form's name), for what the dialog writes at run
    // time; looked up like GetResText and FormatResText.
    QString GetFormText(const QByteArray &Name, const QString &Default) const;
    QString FormatFormText(const QByteArray &Name, const QString &Default, const TextArgs &Args) const;

    const TDlgEnv &Env() const { return m_env; }
    TSYSResources *Resources() const { return m_env.Resources; }
    TTickContainer *TickStore() const { return m_env.TickStore; }
    TProducts *Products() const { return m_env.Products; }
    TCustomerItem *Customer() const { return m_env.Customer; }
    TClientTrading *Session() const { return m_env.Session; }
    bool Created() const { return m_created; }

    void done(int result) override;

protected:
    explicit TfrmBaseDlgEx(QWidget *parent = nullptr);

    // The creation step: translates the captions, then ApplyCaptions. Overrides call it first.
    virtual void FormCreate();
    // Texts the translation by name does not reach. Empty in the base.
    virtual void ApplyCaptions() {}
    // A tick of the feed (after EnableTicks). Empty in the base.
    virtual void HandleTick(TTickUpdateObserver *Sender, const TTickRec &Tick);
    // The result of an order this dialog sent, while it is the session's waiting dialog. Empty
    // in the base.
    void HandleTradeResult(const TTradeResultRec &Result) override;
    // The dialog closes (accepted or rejected): ticks stop. Overrides call the base.
    virtual void FormClose();

    void showEvent(QShowEvent *event) override;

private:
    void Construct(const TDlgEnv &env);
    void Timer1Timer();

    TDlgEnv m_env;
    std::unique_ptr<TTickUpdateObserver> m_observer;
    QTimer m_timer1;
    bool m_registered = false;
    int m_inTick = 0;
    bool m_created = false;
    bool m_closed = false;
};
