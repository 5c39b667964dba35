/*
 * Sets up a TfrmExplorer for a test without a server, real dialogs or the other windows' areas.
 * SetUp fills a TAppDM and its tick container; open() then makes one fake for each interface the
 * window needs, keeps a raw pointer to it and moves ownership into the TExplorerEnv that the
 * window is built from. The fakes share the fixture's journal by reference, and the values they
 * answer with are public fields a test can change. A price given to tick() enters at the real tick
 * container and goes out to the observers registered through RecordingSession. Account data,
 * browser, programs and newsHost belong before open(), and the window has to go before the data
 * module and the journal.
 */
#pragma once

// A main window over a filled data module, with recorders in place of the session's requests,
// the dialogs, the program starter and the areas other windows provide. Every recorder writes
// into one journal, so tests can check what happened and in which order.
#include "public/log.h"
#include "public/softdistribution.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/session/appdm.h"
#include "terminal/windows/main/frmexplorer.h"
#include "tests/terminal/core/test_appdm_support.h"

#include <QFile>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace vlmtest {

using Journal = QStringList;

// Passes the observer calls on to the data module and only notes the rest. CloseAll, for instance,
// answers true but leaves dm.Bills() as it was, so a test that needs the positions gone must
// remove them itself.
class RecordingSession final : public TExplorerSession
{
public:
    RecordingSession(TAppDM &DM, Journal &J) : dm(DM), journal(J) {}

    // The lists and the window really take ticks, so that a tick dispatched by the store goes
    // the whole way.
    void RegisterTickObservers() override
    {
        // The entry is written before the call is passed on, so anything the registration itself
        // journals comes after it.
        journal << "RegisterTickObservers";
        dm.RegisterTickObservers();
    }
    void AddTickObserver(TCollectionEx *Observer) override
    {
        journal << "AddObserver";
        dm.TickContainer().AddObserver(Observer);
    }
    void RemoveTickObserver(TCollectionEx *Observer) override
    {
        journal << "RemoveObserver";
        dm.TickContainer().RemoveObserver(Observer);
    }
    // The bool is formatted as a number: true gives "SetTickConnection 1", false gives
    // "SetTickConnection 0".
    void SetTickConnection(bool Active) override { journal << QStringLiteral("SetTickConnection %1").arg(Active); }
    bool Subscribe() override
    {
        journal << "Subscribe";
        return true;
    }
    bool CloseAll(const QByteArray &CustId) override
    {
        journal << "CloseAll " + QString::fromLatin1(CustId);
        return true;
    }
    void RefreshAccount() override { journal << "RefreshAccount"; }
    // The history list is left unfilled, since its parameter is ignored. The journal gets only the
    // customer and the bill state; the date range goes into historyStart and historyEnd, where it
    // can be compared as numbers.
    bool QueryHistoryByDate(const QByteArray &CustId, int BillState, double Start, double End, TCustHistorys &) override
    {
        journal << QStringLiteral("QueryHistory %1 %2").arg(QString::fromLatin1(CustId)).arg(BillState);
        historyStart = Start;
        historyEnd = End;
        // Runs while the window is still waiting inside the request, so a test can act in the
        // middle of it. historyOk is read afterwards, so the callback can still decide the answer.
        if (duringHistory)
            duringHistory();
        return historyOk;
    }
    void ReportSingle(double, double) override { journal << "ReportSingle"; }
    void ReportTrade(double, double) override { journal << "ReportTrade"; }

    TAppDM &dm;
    Journal &journal;
    double historyStart = 0;
    double historyEnd = 0;
    bool historyOk = true;
    std::function<void()> duringHistory;
};

class RecordingDialogs final : public TExplorerDialogs
{
public:
    explicit RecordingDialogs(Journal &J) : journal(J) {}

    void OpenMarket(QWidget *, const QByteArray &Symbol) override { Note("OpenMarket", Symbol); }
    void OpenPending(QWidget *, const QByteArray &Symbol) override { Note("OpenPending", Symbol); }
    void OpenClose(QWidget *, const QByteArray &BillId) override { Note("OpenClose", BillId); }
    void OpenModify(QWidget *, const QByteArray &BillId) override { Note("OpenModify", BillId); }
    void OpenPendView(QWidget *, const QByteArray &BillId) override
    {
        // Noted before the throw, so the journal shows the attempt even when the dialog fails.
        Note("OpenPendView", BillId);
        if (throwOnPendView)
            throw std::runtime_error("the order is no longer there");
    }
    void AccountInfo(QWidget *) override { Note("AccountInfo"); }
    void AccountPassword(QWidget *) override { Note("AccountPassword"); }
    bool ReportRange(QWidget *, const QByteArray &Report, double &Start, double &End) override
    {
        Note("ReportRange", Report);
        // The range is filled in whatever rangeOk says, so a refused dialog also leaves values
        // behind. The ends lie 30 apart and can be compared with historyStart and historyEnd of
        // the session.
        Start = 45000;
        End = 45030;
        return rangeOk;
    }
    void About(QWidget *) override { Note("About"); }
    void FundPage(QWidget *, const QString &Address) override { Note("FundPage", Address.toUtf8()); }
    void Dividends(QWidget *) override { Note("Dividends"); }
    bool FundPageAvailable() const override { return browser; }

    // An empty argument leaves no trailing space: OpenMarket with "EURUSD" gives "OpenMarket
    // EURUSD", with an empty symbol just "OpenMarket". The argument is read as UTF-8 because
    // FundPage passes its address in that form.
    void Note(const char *What, const QByteArray &Arg = {})
    {
        journal << (Arg.isEmpty() ? QString::fromLatin1(What)
                                  : QString::fromLatin1(What) + ' ' + QString::fromUtf8(Arg));
    }

    Journal &journal;
    bool throwOnPendView = false;
    bool browser = true; // the build has the embedded browser
    bool rangeOk = true;
};

class RecordingLauncher final : public TExternalLauncher
{
public:
    explicit RecordingLauncher(Journal &J) : journal(J) {}

    bool OpenUrl(const QString &Address) override
    {
        journal << "OpenUrl " + Address;
        return browserStarts;
    }
    bool StartProgram(const QString &Program, const QStringList &Arguments, const QString &WorkDir) override
    {
        // Program and arguments are joined with '|', so an argument containing a space stays
        // recognisable: program "calc" with "-a" and "b c" in "/tmp" gives "Start calc|-a|b c in
        // /tmp".
        journal << "Start " + QStringList(QStringList{Program} + Arguments).join('|') + " in " + WorkDir;
        return true;
    }
    QString FindProgram(const QStringList &Names) const override
    {
        // The caller's order decides, not the order of programs: asked for "a" then "b" with both
        // listed, it answers "/usr/bin/a". The disk is not looked at, and the search leaves no
        // journal entry.
        for (const QString &n : Names)
            if (programs.contains(n))
                return "/usr/bin/" + n;
        return {};
    }
    // Looks at the real disk, so a test that wants a file found has to create it first.
    bool FileExists(const QString &Path) const override { return QFile::exists(Path); }

    Journal &journal;
    QStringList programs; // the names FindProgram finds
    bool browserStarts = true;
};

// The areas of other windows: each call that matters is written into the journal.
template <class Base> class FakePart : public Base
{
public:
    // The widget belongs to its Qt parent; the part only points at it and does not delete it.
    // Widget() is therefore valid only as long as the parent lives. The object name lets a test
    // find the area with findChild, for example "RatePanel".
    FakePart(QWidget *Parent, const char *Name, Journal &J) : journal(J), m_widget(new QWidget(Parent))
    {
        m_widget->setObjectName(QString::fromLatin1(Name));
    }
    QWidget *Widget() const override { return m_widget; }

protected:
    Journal &journal;

private:
    QWidget *m_widget;
};

// The tradable flag is kept as a value instead of a journal entry, so a test checks the last state
// set and not the number of calls.
class FakeTiles final : public FakePart<TQuoteTilesPart>
{
public:
    using FakePart::FakePart;
    void SetSYSResources(TSYSResources *) override {}
    void SetProducts(TProducts *) override { journal << "tiles.SetProducts"; }
    void SetGroupTradable(bool Value) override { groupTradable = Value; }
    void UpdateTick(const TTickRec &Tick) override { journal << "tiles.UpdateTick " + Tick.SymbolText(); }
    bool groupTradable = true;
};

// The menu handed over is kept in popup, without taking ownership, so a test can reach its actions
// without a mouse click. The setters with empty bodies leave no trace in the journal.
class FakeOrderGrid final : public FakePart<TOrderGridPart>
{
public:
    using FakePart::FakePart;
    void Setup(TSYSResources *, TProducts *) override {}
    void SetBills(TCustBills *) override {}
    void SetCustomer(TCustomerItem *) override {}
    void SetPopupMenu(QMenu *Menu) override { popup = Menu; }
    void Reload() override { journal << "orders.Reload"; }
    void UpdateTick(const TTickRec &Tick) override { journal << "orders.UpdateTick " + Tick.SymbolText(); }
    QMenu *popup = nullptr;
};

class FakePendOrderGrid final : public FakePart<TPendOrderGridPart>
{
public:
    using FakePart::FakePart;
    void Setup(TSYSResources *, TProducts *) override {}
    void SetBills(TCustBills *) override {}
    void Reload() override { journal << "pending.Reload"; }
    void UpdateTick(const TTickRec &Tick) override { journal << "pending.UpdateTick " + Tick.SymbolText(); }
};

// Takes no ticks, unlike the open and pending order grids; Reload is its one journalled call.
class FakeHistOrderGrid final : public FakePart<THistOrderGridPart>
{
public:
    using FakePart::FakePart;
    void Setup(TSYSResources *, TProducts *) override {}
    void SetHistorys(TCustHistorys *) override {}
    void Reload() override { journal << "history.Reload"; }
};

class FakeAccountGrid final : public FakePart<TAccountGridPart>
{
public:
    using FakePart::FakePart;
    void Setup(TSYSResources *) override {}
    void SetCustomer(TCustomerItem *) override {}
    void LoadCustomer() override { journal << "account.LoadCustomer"; }
    void RefreshValues() override { journal << "account.RefreshValues"; }
};

// Keeps the last address in feed and journals only the switching on and off.
class FakeNews final : public FakePart<TNewsPart>
{
public:
    using FakePart::FakePart;
    void Setup(TSYSResources *) override {}
    void SetFeedURL(const QString &Url) override { feed = Url; }
    void SetServerTimeZone(int) override {}
    void SetActive(bool Active) override { journal << QStringLiteral("news.SetActive %1").arg(Active); }
    QString feed;
};

// Has no widget, so it implements its interface directly instead of going through FakePart.
class FakeBroadcast final : public TBroadcastPart
{
public:
    explicit FakeBroadcast(Journal &J) : journal(J) {}
    void SetMails(TMails *) override {}
    void ShowMails() override { journal << "broadcast.ShowMails"; }
    Journal &journal;
};

// Answers the window's questions from plain fields. HasChart() is false throughout, and active
// turns true in AddEmptyTab alone; OpenChart changes just symbol and digits. A test that needs
// another state can set the fields through parts->chart.
class FakeChartManager final : public FakePart<TChartManagerPart>
{
public:
    using FakePart::FakePart;
    bool DrawsCharts() const override { return true; }
    void SetServerSettings(const TChartServerSettings &Settings) override { settings = Settings; }
    void SetSYSResources(TSYSResources *) override {}
    void SetTickContainer(TTickContainer *) override {}
    void AddEmptyTab() override
    {
        journal << "chart.AddEmptyTab";
        active = true;
    }
    bool HasChart() const override { return false; }
    void OpenChart(const QByteArray &ShowSymbol, const QByteArray &Symbol, const QByteArray &, int Digits,
                   int Period) override
    {
        journal << QStringLiteral("chart.OpenChart %1 %2").arg(QString::fromLatin1(Symbol)).arg(Period);
        symbol = Symbol;
        digits = Digits;
        // Reports back as a chart that has become active. The event takes the symbol before the
        // display symbol, the reverse of this method's parameters. It is raised after symbol and
        // digits are stored, so a handler asking ActiveSymbol() gets the new chart.
        if (OnChartActiveEvent)
            OnChartActiveEvent(Symbol, ShowSymbol, Period);
    }
    void SetPeriod(int Period) override { journal << QStringLiteral("chart.SetPeriod %1").arg(Period); }
    void UpdateTick(const TTickRec &Tick) override { journal << "chart.UpdateTick " + Tick.SymbolText(); }
    void ConfigIndicators() override { journal << "chart.ConfigIndicators"; }
    bool HasActiveChart() const override { return active; }
    QByteArray ActiveSymbol() const override { return symbol; }
    int ActiveDigits() const override { return digits; }
    void SetShowCursor(bool Value) override { journal << QStringLiteral("chart.SetShowCursor %1").arg(Value); }
    void ShowObjectList() override { journal << "chart.ShowObjectList"; }
    void ZoomIn() override { journal << "chart.ZoomIn"; }
    void ZoomOut() override { journal << "chart.ZoomOut"; }
    void StartDrawing(int Kind) override { journal << QStringLiteral("chart.StartDrawing %1").arg(Kind); }
    void SetKStyle(int Style) override { journal << QStringLiteral("chart.SetKStyle %1").arg(Style); }

    TChartServerSettings settings;
    bool active = false;
    QByteArray symbol;
    int digits = 2;
};

// The window calls these factory methods, and Keep leaves a typed pointer to each part for the
// test. A pointer stays null until its part is made, and making the same part again would move it
// to the newer one.
class FakeParts final : public TExplorerParts
{
public:
    explicit FakeParts(Journal &J) : journal(J) {}

    std::unique_ptr<TQuoteTilesPart> CreateQuoteTiles(QWidget *Parent) override
    {
        return Keep(tiles, std::make_unique<FakeTiles>(Parent, "RatePanel", journal));
    }
    std::unique_ptr<TOrderGridPart> CreateOrderGrid(QWidget *Parent) override
    {
        return Keep(orders, std::make_unique<FakeOrderGrid>(Parent, "OrderGrid", journal));
    }
    std::unique_ptr<TPendOrderGridPart> CreatePendOrderGrid(QWidget *Parent) override
    {
        return Keep(pending, std::make_unique<FakePendOrderGrid>(Parent, "PendOrderGrid", journal));
    }
    std::unique_ptr<THistOrderGridPart> CreateHistOrderGrid(QWidget *Parent) override
    {
        return Keep(history, std::make_unique<FakeHistOrderGrid>(Parent, "HistOrderGrid", journal));
    }
    std::unique_ptr<TAccountGridPart> CreateAccountGrid(QWidget *Parent) override
    {
        return Keep(account, std::make_unique<FakeAccountGrid>(Parent, "AccountGrid", journal));
    }
    std::unique_ptr<TNewsPart> CreateNews(QWidget *Parent) override
    {
        return Keep(news, std::make_unique<FakeNews>(Parent, "NewsGrid", journal));
    }
    std::unique_ptr<TChartManagerPart> CreateChartManager(QWidget *Parent) override
    {
        return Keep(chart, std::make_unique<FakeChartManager>(Parent, "ChartMng", journal));
    }
    std::unique_ptr<TBroadcastPart> CreateBroadcast(QWidget *) override
    {
        return Keep(broadcast, std::make_unique<FakeBroadcast>(journal));
    }

    Journal &journal;
    // The parts as made (owned by the window).
    FakeTiles *tiles = nullptr;
    FakeOrderGrid *orders = nullptr;
    FakePendOrderGrid *pending = nullptr;
    FakeHistOrderGrid *history = nullptr;
    FakeAccountGrid *account = nullptr;
    FakeNews *news = nullptr;
    FakeChartManager *chart = nullptr;
    FakeBroadcast *broadcast = nullptr;

private:
    // Remembers the address, then gives ownership back to the caller. T is the concrete fake in
    // both parameters; the conversion to the interface type happens in the Create method's return.
    // Slot does not keep the part alive, so it must not be used after the window has released the
    // part.
    template <class T> static std::unique_ptr<T> Keep(T *&Slot, std::unique_ptr<T> Part)
    {
        Slot = Part.get();
        return Part;
    }
};

// High and low are simply this tick's ask and bid, not a running range: 1.1 / 1.1002 gives a high
// of 1.1002 and a low of 1.1, whatever came before.
inline TTickRec MakeTick(const QByteArray &Symbol, double Bid, double Ask)
{
    TTickRec t;
    t.SetSymbol(Symbol);
    t.Bid = Bid;
    t.Ask = Ask;
    t.High = Ask;
    t.Low = Bid;
    return t;
}

// A logged-in practice account "U100" with three products (EURUSD and USDJPY tradable, XAUUSD
// not) and, when asked, two buy positions of EURUSD.
class ExplorerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.distribution.SoftName = "Velmora";
        dm = folder.create();
        // A failure here ends SetUp; gtest then skips the test body but still runs TearDown, where
        // resetting the empty pointers does no harm.
        ASSERT_TRUE(dm);
        log = std::make_unique<LogFileRedirect>(folder.file("test.log"));
        TCustomerItem &c = dm->Customer();
        c.CustId = "U100";
        c.FirstName = "Li";
        c.itype = 0;
        c.bCanTrade = 1;
        c.bCanFund = 1;
        c.Balance = 10000;
        c.Equity = 10000;
        AddProduct("EURUSD", "Euro", 5, 1.10000, 1.10020, 1);
        AddProduct("USDJPY", "Yen", 3, 150.000, 150.020, 1);
        AddProduct("XAUUSD", "Gold", 2, 2000.00, 2000.50, 0);
        // Has to follow the AddProduct calls, because it copies the symbols from the product list
        // into the tick container. A product that a test adds later is not registered there by
        // AddProduct; the test must call AddSymbol itself.
        for (int i = 0; i < dm->Products().Count(); ++i) {
            const TProductItem *p = dm->Products().Items(i);
            dm->TickContainer().AddSymbol(p->Symbol, p->DSymbol, p->dUnit, p->Pips);
        }
        dm->TickContainer().SetActive(true); // no host: the feed stays down, the store takes ticks
    }

    void TearDown() override
    {
        // The window goes first, while the data module and journal it refers to still exist, and
        // before the log, so that lines written during its destruction still reach the test's log
        // file. The session, parts, dialogs and launcher pointers must not be used after this.
        window.reset();
        log.reset();
    }

    void AddProduct(const QByteArray &Symbol, const QByteArray &Name, int Digits, double Bid, double Ask, int State)
    {
        auto *p = dm->Products().Add();
        p->Symbol = Symbol;
        p->DSymbol = Symbol;
        p->sName = Name;
        p->Digit = Digits;
        // Five digits give 0.0001, any other count 0.01. The starting spreads are thus 2 units for
        // EURUSD (1.10020 - 1.10000) and for USDJPY (150.020 - 150.000), and 50 for XAUUSD.
        p->dUnit = Digits == 5 ? 0.0001 : 0.01;
        p->Bid = Bid;
        p->Ask = Ask;
        p->State = State;
        p->itype = 1;
        p->Rate = 1;
        p->DAmount = 100000;
    }

    // A buy position with a floating result the server computed.
    void AddPosition(const QByteArray &BillId, const QByteArray &Symbol, double OpenPrice, double MTMpl)
    {
        auto *b = dm->Bills().Add();
        b->BillId = BillId;
        b->Symbol = Symbol;
        // Taken from the customer at this moment, so a test that changes CustId should do so
        // before adding positions.
        b->CustId = dm->Customer().CustId;
        b->itype = 1;
        b->stype = "MO";
        b->State = 1;
        b->Qty = 1;
        b->Amount = 100000;
        // The same unit AddProduct gives a five-digit product, so the position fits EURUSD.
        b->dUnit = 0.0001;
        b->OpenPrice = OpenPrice;
        // Stored as given and not worked out from OpenPrice. The helper does not adjust the
        // customer's figures either: Balance and Equity keep the 10000 from SetUp unless the test
        // changes them.
        b->MTMpl = MTMpl;
        b->usedMrg = 1000;
    }

    // Goes into PendBills, apart from the open positions. Price and unit are not set here, so a
    // test that depends on them has to fill them in on the record.
    void AddPendingOrder(const QByteArray &BillId, const QByteArray &Symbol)
    {
        auto *b = dm->PendBills().Add();
        b->BillId = BillId;
        b->Symbol = Symbol;
        b->CustId = dm->Customer().CustId;
        b->itype = 0;
        b->stype = "ES";
        b->State = 2;
        b->Qty = 1;
        b->Amount = 100000;
    }

    void SetParam(const QByteArray &Id, const QByteArray &Value)
    {
        // Adds a record on every call without looking for an existing Id, so setting the same
        // parameter twice leaves two records.
        auto *p = dm->SysParams().Add();
        p->ParamId = Id;
        p->ParamValue = Value;
        p->State = 1;
    }

    TfrmExplorer &open()
    {
        TExplorerEnv env;
        env.DM = dm.get();
        auto s = std::make_unique<RecordingSession>(*dm, journal);
        auto p = std::make_unique<FakeParts>(journal);
        auto d = std::make_unique<RecordingDialogs>(journal);
        auto l = std::make_unique<RecordingLauncher>(journal);
        // The raw pointers have to be taken before the moves below, which leave the local
        // unique_ptrs empty.
        session = s.get();
        parts = p.get();
        dialogs = d.get();
        // Copied once, before the window is built, so its constructor already sees the value.
        // After open(), a change to the fixture's browser or programs has no effect; change
        // dialogs->browser or launcher->programs instead.
        dialogs->browser = browser;
        launcher = l.get();
        launcher->programs = programs;
        env.Session = std::move(s);
        env.Parts = std::move(p);
        env.Dialogs = std::move(d);
        env.Launcher = std::move(l);
        env.ProgramFolder = folder.path();
        env.NewsHost = newsHost;
        // Only noted, so the test process keeps running when the window asks to end the program.
        env.Terminate = [this] { journal << "Terminate"; };
        // On a second open() the new window is complete before the assignment destroys the old
        // one, so both exist for a moment and write into the same journal.
        window = std::make_unique<TfrmExplorer>(std::move(env));
        return *window;
    }

    // The start timer's work, and a clean journal after it.
    TfrmExplorer &openStarted()
    {
        open();
        // Called directly, so the test need not run an event loop until the timer fires.
        window->Timer_IdleTimer();
        journal.clear();
        return *window;
    }

    // Enters at the store and not at the window, so the tick takes the route through the
    // registered observers. SetUp has already switched the store active.
    void tick(const QByteArray &Symbol, double Bid, double Ask)
    {
        dm->TickContainer().DispatchTick45(MakeTick(Symbol, Bid, Ask));
    }

    QByteArray logText() const
    {
        QFile f(folder.file("test.log"));
        // A file that cannot be opened gives the same empty result as an empty log.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    ProgramFolder folder;
    std::unique_ptr<TAppDM> dm;
    std::unique_ptr<LogFileRedirect> log;
    QString newsHost;
    QStringList programs; // what the program finder finds on the path
    bool browser = true;  // the build has the embedded browser
    // Declared before window, so it is destroyed after it; the fakes hold references to it for as
    // long as they live.
    Journal journal;
    // These four are null until open() and do not own what they point to.
    RecordingSession *session = nullptr;
    FakeParts *parts = nullptr;
    RecordingDialogs *dialogs = nullptr;
    RecordingLauncher *launcher = nullptr;
    std::unique_ptr<TfrmExplorer> window;
};

} // namespace vlmtest
