/*
 * Builds the terminal's session objects, wires them together with plain pointers and takes them
 * down in a fixed order. Creation reads the distribution file, swaps in a new updater, builds the
 * objects and loads the configuration. A login then writes the customer's identity, picks a server
 * through a short-lived login helper and connects the link; loading fills the lists in dependent
 * steps; the price feed is switched on separately. The configuration is the shared state:
 * connecting to a trade server rewrites its host and ports, and the feed reads them when it is
 * started.
 */
#include "terminal/core/session/appdm.h"

#include "public/exception.h"
#include "public/gbktext.h"
#include "public/log.h"
#include "public/md5.h"
#include "public/processes.h"
#include "public/programfiles.h"
#include "public/softdistribution.h"
#include "public/tools.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/compparams.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/custbillsumms.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/mails.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/core/session/serverlogin.h"
#include "terminal/core/session/sessionlink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

TAppDM *AppDM = nullptr;
bool DebugReport = false;

namespace {

const char DistributionFile[] = "Distribution.dst";
const char RootCompanyId[] = "root";

QString fileText(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Copies Source into the open file Dest; False (and a log line) on a read or write failure.
bool copyInto(QFile &source, QFile &dest)
{
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0) {
            LogFmt("UpdateUpdater: cannot read %s: %s", fileText(source.fileName()), source.errorString());
            return false;
        }
        // A read of 0 bytes is the end of the file; an empty source therefore counts as a
        // successful copy.
        if (n == 0)
            return true;
        // A short write is a failure too: going on would leave a gap in the copy.
        if (dest.write(buffer, n) != n) {
            LogFmt("UpdateUpdater: cannot write %s: %s", fileText(dest.fileName()), dest.errorString());
            return false;
        }
    }
}

// The permissions of the new file, executable wherever it is readable.
QFileDevice::Permissions executable(QFileDevice::Permissions p)
{
    // The owner gets full access whatever the source had; group and others gain execute only where
    // they can read. For example 0644 becomes 0755, and 0600 becomes 0700.
    p |= QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser | QFileDevice::ExeUser;
    if (p & QFileDevice::ReadGroup)
        p |= QFileDevice::ExeGroup;
    if (p & QFileDevice::ReadOther)
        p |= QFileDevice::ExeOther;
    return p;
}

} // namespace

// The login's view of the session: the data module's configuration and customer, reached over
// the session link.
class TAppDM::LoginSession final : public TLoginSession
{
public:
    explicit LoginSession(TAppDM &dm) : m_dm(dm) {}

    void ConnectTradeServer(const QByteArray &host, int tradePort, int tickPort, const QByteArray &dataHost,
                            int dataPort) override
    {
        m_dm.ConnectTradeServer(host, tradePort, tickPort, dataHost, dataPort);
    }
    void Connect() override { m_dm.m_link->SetActive(true); }
    bool Connected() const override { return m_dm.m_link->Connected(); }
    // Sends the identity held in the customer record, so TAppDM::Login has to fill in CustId,
    // password and itype before the helper runs.
    bool LoginCustomer(int &errCode) override { return m_dm.m_link->LoginCustomer(*m_dm.m_customer, errCode); }
    QByteArray ErrorText(int code, const QByteArray &def) override { return m_dm.m_link->GetErrorText(code, def); }

private:
    // Not owned. Each LoginSession is a local variable of a TAppDM method, so the module outlives
    // it.
    TAppDM &m_dm;
};

std::unique_ptr<TAppDM> TAppDM::Create(const TAppDMSetup &Setup, QString &Error)
{
    const QString folder = Setup.Folder.isEmpty() ? GetAppFolder() : Setup.Folder;
    auto distribution = std::make_unique<TSoftDistribution>();
    // Loaded before the constructor runs: on failure no session object exists, the updater is
    // untouched and AppDM keeps its value.
    if (!distribution->LoadFromFile(JoinPath({folder, QString::fromLatin1(DistributionFile)}), Error)) {
        Log(QStringLiteral("The data module was not created: %1").arg(Error));
        return nullptr;
    }
    // Plain new, because std::make_unique cannot reach the private constructor.
    return std::unique_ptr<TAppDM>(new TAppDM(folder, Setup.KeyFile, std::move(distribution)));
}

TAppDM::TAppDM(QString Folder, const QString &KeyFile, std::unique_ptr<TSoftDistribution> Distribution)
    : m_folder(std::move(Folder))
    , m_distribution(std::move(Distribution))
{
    // The result is ignored on purpose of starting anyway: a failed replacement is logged and the
    // terminal runs with the updater it has.
    UpdateUpdater(m_folder);

    m_config = std::make_unique<TClientConfig>(m_folder, KeyFile);
    m_resources = std::make_unique<TSYSResources>();
    m_customer = std::make_unique<TCustomerItem>();
    m_sysParams = std::make_unique<TSYSParams>();
    m_rootCompany = std::make_unique<TCompanyItem>();
    m_company = std::make_unique<TCompanyItem>();
    m_compParams = std::make_unique<TCompParams>();
    m_products = std::make_unique<TProducts>();
    m_bills = std::make_unique<TCustBills>(0);
    // This and the assignments below hand out non-owning pointers. The objects they point to must
    // already exist here, which fixes the order of creation.
    m_bills->Products = m_products.get();
    m_bills->SysParams = m_sysParams.get();
    m_pendBills = std::make_unique<TCustBills>(1);
    m_pendBills->Products = m_products.get();
    m_pendBills->SysParams = m_sysParams.get();
    m_billSumms = std::make_unique<TCustBillSumms>();
    m_billSumms->Products = m_products.get();
    m_billSumms->Bills = m_bills.get();
    m_historys = std::make_unique<TCustHistorys>();
    m_mails = std::make_unique<TMails>();

    m_customer->Bills = m_bills.get();
    m_customer->PendBills = m_pendBills.get();

    m_tickContainer = std::make_unique<TTickContainer>();

    // Comes after the lists, the configuration and the tick container because it is given a
    // pointer to each of them.
    m_trading = std::make_unique<TClientTrading>(this);
    m_trading->Config = m_config.get();
    m_trading->CompParams = m_compParams.get();
    m_trading->Products = m_products.get();
    m_trading->Company = m_company.get();
    m_trading->Customer = m_customer.get();
    m_trading->SysParams = m_sysParams.get();
    m_trading->Resources = m_resources.get();
    m_trading->TickContainer = m_tickContainer.get();
    m_trading->Bills = m_bills.get();
    m_trading->PendBills = m_pendBills.get();
    m_trading->BillSumms = m_billSumms.get();
    m_trading->Historys = m_historys.get();
    m_trading->Mails = m_mails.get();
    m_trading->Timeout = TradingTimeoutMs;
    m_link = std::make_unique<TClientTradingLink>(*m_trading);
    // The factory calls NewProbe at the time of each test, so a probe is built on the
    // configuration as it stands then. It captures this and must not be used after the module is
    // gone.
    m_probes = [this] { return NewProbe(); };

    LoadConfig();
    // Set last, so code that reaches the module through AppDM finds the objects linked and the
    // configuration loaded.
    AppDM = this;
}

TAppDM::~TAppDM()
{
    // Clears the global only if it still points here; a module created later may have taken it
    // over.
    if (AppDM == this)
        AppDM = nullptr;
    if (DebugReport) {
        // An exception that left a destructor would end the program, so a failed save is only
        // logged. The save has to come before m_resources is released below.
        try {
            m_resources->SaveToFile();
        } catch (const std::exception &e) {
            LogFmt("The text table was not written back: %s", e.what());
        }
    }
    // The price feed stops before any list it calls goes, and the trade connection (whose pushes
    // fill the lists) before the lists.
    m_tickContainer.reset();
    m_distribution.reset();
    // The link was built on *m_trading, so it goes first.
    m_link.reset();
    m_trading.reset();
    m_config.reset();
    m_customer.reset();
    m_sysParams.reset();
    m_rootCompany.reset();
    m_company.reset();
    // The bill lists and summaries still hold their plain pointer to the products after this, so
    // their destructors must not follow it.
    m_products.reset();
    m_compParams.reset();
    m_bills.reset();
    m_pendBills.reset();
    m_resources.reset();
    m_mails.reset();
    m_billSumms.reset();
    m_historys.reset();
}

bool TAppDM::UpdateUpdater(const QString &Folder)
{
    const QString newFile = JoinPath({Folder, ProgramFiles::UpdaterNew});
    // The normal case at most starts: without a new file there is nothing to do, and False is
    // returned without a log line.
    if (!QFileInfo(newFile).isFile())
        return false;
    const QString target = JoinPath({Folder, ProgramFiles::Updater});
    if (QFileInfo::exists(target))
        KillProcessByName(ProgramFiles::Updater, Folder, UpdaterStopTimeoutMs);

    QFile source(newFile);
    if (!source.open(QIODevice::ReadOnly)) {
        LogFmt("UpdateUpdater: cannot open %s: %s", ProgramFiles::UpdaterNew, source.errorString());
        return false;
    }
    // The copy goes to a temporary file that is renamed over the updater only when complete, so
    // a failure never leaves the folder without a working updater.
    QTemporaryFile temp(JoinPath({Folder, ProgramFiles::Updater + QStringLiteral(".XXXXXX")}));
    // The temporary file lies in the program folder itself because a rename cannot cross file
    // systems.
    if (!temp.open()) {
        LogFmt("UpdateUpdater: cannot create a temporary file in %s: %s", Folder, temp.errorString());
        return false;
    }
    // From here on, an early return lets the QTemporaryFile destructor delete the partial copy.
    if (!copyInto(source, temp))
        return false;
    // flush hands Qt's buffer to the system and fsync forces it to disk. Both must precede the
    // rename, or a power loss could leave the updater's name on incomplete data.
    if (!temp.flush() || ::fsync(temp.handle()) != 0) {
        LogFmt("UpdateUpdater: cannot write %s: %s", fileText(temp.fileName()), temp.errorString());
        return false;
    }
    // QTemporaryFile creates its file readable and writable for the owner only, so the execute
    // bits have to be added before the file takes the updater's name.
    if (!temp.setPermissions(executable(source.permissions())))
        LogFmt("UpdateUpdater: cannot set the execute bits of %s", fileText(temp.fileName()));
    temp.close();
    // std::rename replaces an existing target in one step on POSIX systems, whereas QFile::rename
    // refuses to overwrite one.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        LogFmt("UpdateUpdater: cannot replace %s: %s", ProgramFiles::Updater, std::strerror(errno));
        return false;
    }
    // Switched off only now: the temporary name no longer exists, while every failure above still
    // needed the automatic removal.
    temp.setAutoRemove(false);
    return true;
}

void TAppDM::LoadConfig()
{
    m_config->Load();
    // Applied after Load, so the servers of the distribution override those that Load put into the
    // configuration. With DebugRun set, the loaded ones stay.
    if (!DebugRun) {
        const TSoftDistribution &d = *m_distribution;
        m_config->VLM_Host = d.TradeHost;
        m_config->Trade_Port = d.TradePort;
        m_config->Tick_Port = d.TickPort;
        m_config->TickCenter_Host = d.DataHost;
        m_config->TickCenter_Port = d.DataPort;
    }
    // Only a file name of the program folder: the text table is written back there in debug mode.
    const QString language = QFileInfo(FromGbk(m_config->SYSResourceFile)).fileName();
    // A setting such as "../other/texts.dat" is reduced to "texts.dat" in the program folder.
    // FileName must be set before LoadFromFile, which takes no path.
    m_resources->FileName = JoinPath({m_folder, language});
    m_resources->LoadFromFile();
    DebugReport = TClientConfig::ReadDebugReport(m_folder);
}

void TAppDM::RegisterTickObservers()
{
    // Keep this order: summaries registered ahead of the open positions would be computed from
    // figures of the previous tick.
    m_tickContainer->AddObserver(m_products.get());
    m_tickContainer->AddObserver(m_bills.get());
    m_tickContainer->AddObserver(m_pendBills.get());
    m_tickContainer->AddObserver(m_billSumms.get());
}

void TAppDM::SetTickConnection(bool Active)
{
    if (Active) {
        // Host and port are read at this moment, so the feed follows the server that the last
        // login chose. Changing the configuration later needs another call with True.
        m_tickContainer->SetConnection(m_config->Connection(m_config->VLM_Host, m_config->Tick_Port));
    }
    m_tickContainer->SetActive(Active);
}

void TAppDM::RefreshAccount()
{
    // Before a login the server would refuse the request: nothing is sent.
    if (m_customer->bOnline != 1 || m_customer->CustId.isEmpty())
        return;
    m_link->RequestRefresh(m_customer->CustId);
}

std::unique_ptr<TLineProbe> TAppDM::NewProbe() const
{
    return std::make_unique<TTransportProbe>(*m_config);
}

bool TAppDM::PingHost(const QByteArray &Host, int Port)
{
    LoginSession session(*this);
    // The helper and its session live for this call only. What lasts between calls is
    // m_lastTradeLine, which lets a later automatic choice skip the line test.
    return TServerLogin(*m_distribution, session, m_probes, DebugRun, m_lastTradeLine).PingHost(Host, Port);
}

bool TAppDM::ChooseLine(const QByteArray &HostA, const QByteArray &HostB, int Port, int &Line)
{
    LoginSession session(*this);
    return TServerLogin(*m_distribution, session, m_probes, DebugRun, m_lastTradeLine)
        .ChooseLine(HostA, HostB, Port, Line);
}

void TAppDM::ConnectTradeServer(const QByteArray &Host, int TradePort, int TickPort, const QByteArray &DataHost,
                                int DataPort)
{
    // Taken down before the fields change, so that the connection opened at the end uses the new
    // host and ports throughout. The price feed is not restarted here; it picks up Tick_Port at
    // the next SetTickConnection(true).
    m_link->SetActive(false);
    m_config->VLM_Host = Host;
    m_config->Trade_Port = TradePort;
    m_config->Tick_Port = TickPort;
    m_config->TickCenter_Host = DataHost;
    m_config->TickCenter_Port = DataPort;
    m_link->SetActive(true);
}

bool TAppDM::Login(const QByteArray &CustId, const QByteArray &Password, quint8 UserType, int &Line, int &ServerIndex,
                   QByteArray &ErrMsg)
{
    // Written before the attempt because LoginSession::LoginCustomer passes this record to the
    // link. After a failed attempt the three fields keep what was entered.
    m_customer->CustId = CustId;
    m_customer->password = HashPassword(Password);
    m_customer->itype = UserType;
    LoginSession session(*this);
    TServerLogin login(*m_distribution, session, m_probes, DebugRun, m_lastTradeLine);
    if (!login.Login(UserType, Line, ServerIndex, ErrMsg))
        return false;
    m_customer->bOnline = 1;
    return true;
}

bool TAppDM::ConnectForRegistration(QByteArray &ErrMsg)
{
    // Sets no customer fields, unlike Login: a registration has no account to log in with yet.
    LoginSession session(*this);
    return TServerLogin(*m_distribution, session, m_probes, DebugRun, m_lastTradeLine).ConnectForRegistration(ErrMsg);
}

bool TAppDM::LoadSessionData(QByteArray &ErrMsg, const TLoadProgressEvent &OnStart, const TLoadDoneEvent &OnDone,
                             const TLoadProgressEvent &OnStep)
{
    TSessionLink &link = *m_link;
    TCustomerItem &customer = *m_customer;
    // The order carries dependencies: the customer step needs PendBillUseMrg from the parameters,
    // and the two company queries need the CompId that arrives with the customer. The lambdas
    // capture by reference, so CompId is read when its step runs, not when this list is built.
    const std::vector<TLoadStep> queries{
        {"QuerySysParams",
         [&](QByteArray &err) {
             if (!link.QuerySysParams(*m_sysParams, err))
                 return false;
             // A missing or inactive parameter, or one that is not a number, gives 0 here and
             // False below, so both options are off unless the server turns them on.
             PendBillUseMrg = m_sysParams->GetIntParam(SysParamNames::PendBillUseMrg, 0);
             BatchCloseAll = m_sysParams->GetBoolParam(SysParamNames::BatchCloseAll, false);
             return true;
         }},
        {"QueryCompany root", [&](QByteArray &err) { return link.QueryCompany(RootCompanyId, *m_rootCompany, err); }},
        {"QueryCustomer",
         [&](QByteArray &err) {
             if (!link.QueryCustomer(customer.CustId, customer, err))
                 return false;
             // Set once the customer record has arrived. Only the value 1 switches it on; 0 or 2
             // gives False.
             customer.PendBillUseMrg = PendBillUseMrg == 1;
             return true;
         }},
        {"QueryCompany", [&](QByteArray &err) { return link.QueryCompany(customer.CompId, *m_company, err); }},
        {"QueryProducts", [&](QByteArray &err) { return link.QueryProducts(*m_products, err); }},
        {"QueryCompParams", [&](QByteArray &err) { return link.QueryCompParams(customer.CompId, *m_compParams, err); }},
        {"QueryBillsByState 1",
         [&](QByteArray &err) { return link.QueryBillsByState(customer.CustId, 1, err, *m_bills); }},
        {"QueryBillsByState 2",
         [&](QByteArray &err) { return link.QueryBillsByState(customer.CustId, 2, err, *m_pendBills); }},
    };
    // The text for a missing reply is looked up in advance, with the login's built-in wording as
    // the fallback.
    TSessionLoader loader(this, link.GetErrorText(LoginCodes::NoReply, TServerLogin::NoReplyText()));
    loader.OnStart = OnStart;
    loader.OnStep = OnStep;
    loader.OnDone = OnDone;
    // The customer's figures were computed when its record arrived, before the positions: they
    // are computed again from the loaded lists.
    const auto summarise = [this] {
        m_billSumms->Refresh();
        m_customer->Recalc(false);
    };
    // The steps refer to local variables of this method, so Run must be finished with them when it
    // returns. Filtering is passed separately because it needs both the products and the company's
    // symbol settings.
    return loader.Run(
        queries, summarise, [this] { FilterProducts(); }, ErrMsg);
}

void TAppDM::FilterProducts()
{
    const QByteArray compId = m_customer->CompId;
    // Held over the whole loop, so that neither the count nor an index changes under it through
    // another thread.
    QMutexLocker locker(&m_products->Mutex());
    // Deleting entry i moves only the entries after it, which are already checked. Going upwards,
    // deleting entry 1 would move entry 2 into its place and the loop would skip it.
    for (int i = m_products->Count() - 1; i >= 0; --i) {
        if (!m_compParams->IsSymbolAllowed(compId, m_products->Items(i)->Symbol))
            m_products->Delete(i);
    }
}

void TAppDM::SetSessionLink(std::unique_ptr<TSessionLink> Link)
{
    // The previous link is destroyed here. Do not call this during a login or loading, since
    // LoadSessionData keeps a reference to the link while it runs.
    m_link = std::move(Link);
}

void TAppDM::SetLineProbes(TLineProbeFactory Probes)
{
    // Takes effect with the next ping, line choice or login, as each of them passes m_probes to a
    // new helper.
    m_probes = std::move(Probes);
}

// ---- account reports ----

void TAppDM::GetReportFileName(const QByteArray &Name, QString &Path) const
{
    // "vlm_RptCustSingle" gives "vlm_RptCustSingle_cs.dat" in the program folder. The path is only
    // composed; whether the file exists is not checked.
    Path = QDir(m_folder).filePath(QString::fromLatin1(Name) + QStringLiteral("_cs.dat"));
}

void TAppDM::ReportSingle(double StartDate, double EndDate)
{
    // Calling an empty std::function would throw, so without an installed handler the request is
    // logged and dropped.
    if (!m_reportHandler) {
        Log("Account report: no report handler");
        return;
    }
    m_reportHandler("vlm_RptCustSingle", StartDate, EndDate);
}

void TAppDM::ReportTrade(double StartDate, double EndDate)
{
    if (!m_reportHandler) {
        Log("Account report: no report handler");
        return;
    }
    // The handler tells the two reports apart by this name alone. The dates are passed on as
    // given, without a check that the start lies before the end.
    m_reportHandler("vlm_RptCustTrade", StartDate, EndDate);
}
