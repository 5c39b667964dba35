#pragma once

#include "terminal/core/net/linechooser.h"
#include "terminal/core/session/sessionloader.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TClientConfig;
class TClientTrading;
class TCompanyItem;
class TCompParams;
class TCustBills;
class TCustBillSumms;
class TCustHistorys;
class TCustomerItem;
class TMails;
class TProducts;
class TSessionLink;
class TSoftDistribution;
class TSYSParams;
class TSYSResources;
class TTickContainer;

// Where the data module finds its files; empty values take the defaults.
struct TAppDMSetup
{
    QString Folder;  // the program folder ("Distribution.dst", "user.cfg", "CntConfig.ini", texts)
    QString KeyFile; // the per-user key that protects the stored passwords of "user.cfg"
};

// The terminal's data module: it owns every session object from the start of the program to its
// end, links them to each other, reads the configuration and the text table, logs in, loads the
// account and switches the price feed. Windows reach the objects through it (the global AppDM)
// and never free one.
//
//     QString error;
//     std::unique_ptr<TAppDM> dm = TAppDM::Create({}, error);
//     if (!dm) { show error; return 1; }         // no "Distribution.dst": nothing else is built
//     int line = 0, server = 0; QByteArray msg;
//     if (dm->Login(id, password, 1, line, server, msg) && dm->LoadSessionData(msg, onStart, onDone, onStep))
//         ... main window; its start timer calls RegisterTickObservers() and SetTickConnection(true)
//
// Creation: the distribution is read first; then the updater's file is replaced when a
// "vlmupd.new" lies beside it; then Config, Resources, Customer, SysParams, RootCompany, Company,
// CompParams, Products, Bills, PendBills, BillSumms, Historys, Mails, TickContainer and Trading
// are created and linked, and the configuration is loaded. Destruction goes in a fixed order in
// which the tick store and the trade connection stop before the lists they call into.
class TAppDM final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAppDM)

public:
    static constexpr int TradingTimeoutMs = 25000;
    static constexpr int UpdaterStopTimeoutMs = 5000;

    // The data module, or nullptr with Error when "Distribution.dst" is missing or unreadable:
    // the program must then end, since no login can run without the servers of the distribution.
    static std::unique_ptr<TAppDM> Create(const TAppDMSetup &Setup, QString &Error);
    ~TAppDM() override;

    const QString &Folder() const { return m_folder; }

    // ---- owned objects ----
    TSoftDistribution &Distribution() const { return *m_distribution; }
    TClientConfig &Config() const { return *m_config; }
    TSYSResources &Resources() const { return *m_resources; }
    TCustomerItem &Customer() const { return *m_customer; }
    TSYSParams &SysParams() const { return *m_sysParams; }
    TCompanyItem &RootCompany() const { return *m_rootCompany; } // the company "root", for the reports
    TCompanyItem &Company() const { return *m_company; }         // the customer's company
    TCompParams &CompParams() const { return *m_compParams; }
    TProducts &Products() const { return *m_products; }
    TCustBills &Bills() const { return *m_bills; }         // open positions
    TCustBills &PendBills() const { return *m_pendBills; } // pending orders
    TCustBillSumms &BillSumms() const { return *m_billSumms; }
    TCustHistorys &Historys() const { return *m_historys; }
    TMails &Mails() const { return *m_mails; }
    TTickContainer &TickContainer() const { return *m_tickContainer; }
    TClientTrading &Trading() const { return *m_trading; }

    // Server parameters read by the loading: "PendBillUseMrg" and "BatchCloseAll" (the main
    // window offers closing all positions only when it is set).
    int PendBillUseMrg = 0;
    bool BatchCloseAll = false;

    // The line found by the first automatic line test of this run (0: none yet); later logins
    // with the automatic line reuse it without testing again.
    int LastTradeLine() const { return m_lastTradeLine; }

    // ---- start ----

    // When Folder holds "vlmupd.new": stops a running updater of this folder (matched by the full
    // path of its executable), copies the new file to a temporary file beside it and renames that
    // over "vlmupd" with the execute bits set. The ".new" file stays, so every start copies it
    // again. Failures are logged; True when the updater was replaced.
    static bool UpdateUpdater(const QString &Folder);
    // The configuration (servers from the distribution's server 1, line A, unless DebugRun), the
    // text table named by the configuration, and DebugReport from "CntConfig.ini".
    void LoadConfig();

    // ---- price feed and account ----

    // Products, open positions, pending orders, summaries: each tick updates a product's prices
    // before the positions and then the summaries are recomputed.
    void RegisterTickObservers();
    // True: the feed connects to the trade server's host on the price port, with the proxy of
    // the configuration. False: the feed stops.
    void SetTickConnection(bool Active);
    // Asks the server to send the account again (the answer comes as pushes); nothing before a
    // login.
    void RefreshAccount();

    // ---- login and loading ----

    // Password is the clear password; only its key is stored and sent. Line in: 0 automatic,
    // 1 line A, 2 line B; out: the line used. ServerIndex out: the server used (1 ... 5).
    bool Login(const QByteArray &CustId, const QByteArray &Password, quint8 UserType, int &Line, int &ServerIndex,
               QByteArray &ErrMsg);
    bool ChooseLine(const QByteArray &HostA, const QByteArray &HostB, int Port, int &Line);
    bool PingHost(const QByteArray &Host, int Port);
    // Points the configuration at a server and reconnects the session.
    void ConnectTradeServer(const QByteArray &Host, int TradePort, int TickPort, const QByteArray &DataHost,
                            int DataPort);
    // Connects the session for the registration window; False with the 10002 text when no line
    // answers or the connect fails.
    bool ConnectForRegistration(QByteArray &ErrMsg);
    // The nine loading steps: server parameters, company "root", customer, the customer's
    // company, products, company symbol settings, open positions, pending orders (each tried up
    // to three times), then the summaries; then the products the company may not trade are
    // removed. The customer's figures are computed from the loaded lists. Progress: OnStart(9),
    // OnStep(1) ... OnStep(9), OnDone. Sender is the data module.
    bool LoadSessionData(QByteArray &ErrMsg, const TLoadProgressEvent &OnStart = {}, const TLoadDoneEvent &OnDone = {},
                         const TLoadProgressEvent &OnStep = {});
    // Removes, from the last product to the first, every product the customer's company may not
    // trade. The tick store keeps their symbols.
    void FilterProducts();

    // ---- account reports ----

    // "<program folder>/<Name>_cs.dat".
    void GetReportFileName(const QByteArray &Name, QString &Path) const;
    // Builds and shows one report ("vlm_RptCustSingle" or "vlm_RptCustTrade") for a period. The
    // report engine and its preview live outside the core; the windows install the handler.
    using TReportHandler = std::function<void(const QByteArray &Name, double StartDate, double EndDate)>;
    void SetReportHandler(TReportHandler Handler) { m_reportHandler = std::move(Handler); }
    // The customer report (account figures, closed trades, open positions, pending orders).
    void ReportSingle(double StartDate, double EndDate);
    // The activity report (account figures and cash movements).
    void ReportTrade(double StartDate, double EndDate);

    // ---- stand-ins for tests ----
    void SetSessionLink(std::unique_ptr<TSessionLink> Link);
    void SetLineProbes(TLineProbeFactory Probes);

private:
    class LoginSession;

    TAppDM(QString Folder, const QString &KeyFile, std::unique_ptr<TSoftDistribution> Distribution);
    std::unique_ptr<TLineProbe> NewProbe() const;

    QString m_folder;
    int m_lastTradeLine = 0;

    std::unique_ptr<TSoftDistribution> m_distribution;
    std::unique_ptr<TClientConfig> m_config;
    std::unique_ptr<TSYSResources> m_resources;
    std::unique_ptr<TCustomerItem> m_customer;
    std::unique_ptr<TSYSParams> m_sysParams;
    std::unique_ptr<TCompanyItem> m_rootCompany;
    std::unique_ptr<TCompanyItem> m_company;
    std::unique_ptr<TCompParams> m_compParams;
    std::unique_ptr<TProducts> m_products;
    std::unique_ptr<TCustBills> m_bills;
    std::unique_ptr<TCustBills> m_pendBills;
    std::unique_ptr<TCustBillSumms> m_billSumms;
    std::unique_ptr<TCustHistorys> m_historys;
    std::unique_ptr<TMails> m_mails;
    std::unique_ptr<TTickContainer> m_tickContainer;
    std::unique_ptr<TClientTrading> m_trading;

    std::unique_ptr<TSessionLink> m_link;
    TLineProbeFactory m_probes;
    TReportHandler m_reportHandler;
};

// The one data module of the program (nullptr before it is created and after it is gone).
extern TAppDM *AppDM;
// "Debug" of section "Client" of "CntConfig.ini": account reports open in the report designer and
// the text table is written back to its file at the end. False until LoadConfig.
extern bool DebugReport;
