/*
 * Shows a small splash window while a worker thread runs the update, then starts the installed
 * program and closes. After a pause a timer creates the update process and its worker; the worker
 * posts status texts and its final result to the window's thread, where all flags and widgets are
 * handled. A result that arrives while the user is being asked about interrupting is parked until
 * the answer, and a failure keeps the window open for a while. m_done marks that the end has been
 * decided, and later events check it so that the run ends once.
 */
#include "updater/frmupdateclient.h"
#include "public/gui/apptitle.h"

#include "public/gbktext.h"
#include "public/gui/messagebox.h"
#include "public/log.h"
#include "public/softdistribution.h"
#include "updater/logic/curlftpclient.h"
#include "updater/logic/updateitem.h"
#include "updater/logic/updatesettings.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

namespace {

QLabel *MakeLabel(QWidget *parent, const char *name, const QRect &geometry, int pointSize, bool bold)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #ffffff; background: transparent;"));
    return label;
}

} // namespace

// Hands the procedure's news from the worker thread to the window's thread.
class TfrmUpdateClient::TView final : public TUpdateView
{
public:
    explicit TView(TfrmUpdateClient *window) : m_window(window) {}

    void ShowStatus(const QString &text) override
    {
        // Widgets may be touched only in the window's thread, so the call is queued there. The
        // text is captured by value because the caller's string may be gone when the call runs.
        QMetaObject::invokeMethod(
            m_window, [w = m_window, text] { w->ShowStatus(text); }, Qt::QueuedConnection);
    }

    void SetStatusTimer(bool on) override
    {
        // A QTimer has to be started and stopped in the thread it lives in, so the worker cannot
        // do it directly.
        QMetaObject::invokeMethod(
            m_window,
            [w = m_window, on] {
                if (on)
                    w->m_statusTimer.start();
                else
                    w->m_statusTimer.stop();
            },
            Qt::QueuedConnection);
    }

private:
    TfrmUpdateClient *m_window;
};

TfrmUpdateClient::TfrmUpdateClient(TOptions options, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_options(std::move(options))
    , m_view(std::make_unique<TView>(this))
{
    // Each hook the caller left empty gets its real implementation, so the code below calls them
    // without a check.
    if (!m_options.MakeFtp)
        m_options.MakeFtp = [] { return std::make_unique<TCurlFtpClient>(); };
    if (!m_options.AskYesNo)
        m_options.AskYesNo = [](QWidget *owner, const QString &text) { return ::AskYesNo(owner, text); };
    if (!m_options.StartProgram)
        m_options.StartProgram = &TUpdateProcess::StartDetached;
    if (!m_options.Inform)
        m_options.Inform = [](QWidget *owner, const QString &text) { ::ShowErrorBox(owner, text); };

    setObjectName(QStringLiteral("frmUpdateClient"));
    setFixedSize(Width, Height);
    m_headline = MakeLabel(this, "lblSoftName", QRect(20, 90, Width - 40, 60), 18, true);
    m_status = MakeLabel(this, "lblStatus", QRect(20, 200, Width - 40, 30), 10, false);
    m_status->setText(UpdateTexts::Starting);
    m_company = MakeLabel(this, "lblCompany", QRect(20, Height - 50, Width - 40, 30), 9, false);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_close->setText(QStringLiteral("\u00D7"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setGeometry(Width - 30, 6, 24, 24);
    m_close->setStyleSheet(QStringLiteral("QToolButton { color: #ffffff; border: none; font-size: 16px; }"));
    connect(m_close, &QToolButton::clicked, this, &TfrmUpdateClient::CloseGlyphClicked);

    m_startTimer.setInterval(m_options.StartTimerMs);
    m_startTimer.setSingleShot(true);
    connect(&m_startTimer, &QTimer::timeout, this, &TfrmUpdateClient::StartTimerTick);
    connect(&m_holdTimer, &QTimer::timeout, this, &TfrmUpdateClient::EndFailureHold);
    m_statusTimer.setInterval(m_options.StatusTimerMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &TfrmUpdateClient::StatusTimerTick);

    // rect().center() is relative to the window itself, so the difference is the top left corner
    // that centres the window. Without a screen the position is left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
}

TfrmUpdateClient::~TfrmUpdateClient()
{
    // The worker uses members of this object, so it must have ended before they are destroyed;
    // destroying a std::thread that is still joinable would also terminate the program.
    StopWorker();
}

void TfrmUpdateClient::FormCreate()
{
    m_distribution = std::make_unique<TSoftDistribution>();
    QString error;
    m_distributionLoaded =
        m_distribution->LoadFromFile(m_options.ProgramFolder + QStringLiteral("/Distribution.dst"), error);
    if (!m_distributionLoaded) {
        // Without it there is no server to ask; the installed program is still started.
        Log(QStringLiteral("update: Distribution.dst cannot be read: %1").arg(error));
    }
    const QString title = FromGbk(m_distribution->SoftName);
    m_headline->setText(title);
    SetAppTitle(title);
    setWindowTitle(title);
    m_items = std::make_unique<TUpdateItems>();
    m_company->setText(FromGbk(m_distribution->CompanyName));
    // The two pauses of the splash, without blocking the window.
    QTimer::singleShot(2 * m_options.PauseMs, this, [this] {
        if (!m_done)
            m_startTimer.start();
    });
}

void TfrmUpdateClient::StartTimerTick()
{
    m_startTimer.stop();
    if (m_done)
        return;
    TUpdateSource source;
    source.Host = m_distribution->UpdateHost;
    source.Port = m_distribution->UpdatePort;
    source.AdminUpdateFile = m_distribution->AdminUpdateFile;
    source.ClientUpdateFile = m_distribution->ClientUpdateFile;
    source.ManageUpdateFile = m_distribution->ManageUpdateFile;
    source.Password = UpdateSettings::ReadFtpPassword(m_options.ProgramFolder);
    m_ftp = m_options.MakeFtp();
    // Created before the check of the distribution, because StartProgram needs the process to
    // start the installed program even when no update can run.
    m_process = std::make_unique<TUpdateProcess>(m_options.ProgramFolder, std::move(source), *m_items, *m_ftp, *m_view);
    if (!m_distributionLoaded) {
        ShowStatus(UpdateTexts::Failed);
        RunFinished(false);
        return;
    }
    // The worker touches no widget or flag; it posts the result, and RunFinished runs in the
    // window's thread, where it can join the worker.
    m_worker = std::thread([this] {
        const bool updated = m_process->RunUpdate();
        QMetaObject::invokeMethod(
            this, [this, updated] { RunFinished(updated); }, Qt::QueuedConnection);
    });
}

void TfrmUpdateClient::ShowStatus(const QString &text)
{
    m_status->setText(text);
    // Draws the text at once instead of waiting for the next paint event.
    m_status->repaint();
}

QString TfrmUpdateClient::StatusText() const
{
    return m_status->text();
}

void TfrmUpdateClient::StatusTimerTick()
{
    // The next frame is worked out from the text on show, so no counter is kept.
    m_status->setText(UpdateTexts::NextStatusFrame(m_status->text()));
}

// Reached from the worker's posted call, directly from StartTimerTick when there is no
// distribution, and again from CloseGlyphClicked for a parked result. The worker may therefore
// never have existed or be joined already, which the joinable test covers.
void TfrmUpdateClient::RunFinished(bool updated)
{
    if (m_worker.joinable())
        m_worker.join(); // it has posted this call as its last act
    if (m_done)
        return;
    if (m_asking) {
        // The user is being asked whether to interrupt; the answer decides.
        m_pendingFinish = true;
        m_pendingUpdated = updated;
        return;
    }
    m_statusTimer.stop();
    // m_held allows one hold per run, so a failure replayed after the hold goes straight on to
    // StartProgram. With FailureHoldMs at 5000 the window stays five seconds or until a click;
    // with 0 there is no hold.
    if (!updated && m_options.FailureHoldMs > 0 && !m_held) {
        // The window would be gone before the failure could be read.
        m_held = true;
        m_holding = true;
        m_pendingUpdated = false;
        setCursor(Qt::PointingHandCursor);
        m_holdTimer.setSingleShot(true);
        m_holdTimer.start(m_options.FailureHoldMs);
        return;
    }
    StartProgram(updated);
}

// Called by the hold timer or by a click, whichever comes first; the other then finds m_holding
// false. If the close question is open, the result is only parked: m_pendingUpdated is already
// false from RunFinished, and a No leads through RunFinished to StartProgram.
void TfrmUpdateClient::EndFailureHold()
{
    if (!m_holding)
        return;
    m_holding = false;
    m_holdTimer.stop();
    if (!m_done && !m_asking)
        StartProgram(false);
    else if (m_asking)
        m_pendingFinish = true; // the answer to the close question decides
}

void TfrmUpdateClient::StartProgram(bool updated)
{
    if (m_done)
        return;
    // Set before anything that can let events in, such as the message box. Close clicks then
    // return at once, and closeEvent neither stops the worker nor emits Finished a second time.
    m_done = true;
    m_statusTimer.stop();
    QString why;
    const bool started = m_process->RestartProgram(m_options.StartProgram, why);
    if (!started) {
        // Otherwise the splash would vanish and nothing would follow, without a word.
        QPointer<TfrmUpdateClient> self(this);
        m_options.Inform(this, UpdateTexts::CannotStart.arg(QDir::toNativeSeparators(m_process->ChooseProgram()), why));
        // The window may be deleted while the message is open; after that no member may be
        // touched.
        if (!self)
            return;
    }
    emit Finished(updated, started);
    close();
}

void TfrmUpdateClient::mousePressEvent(QMouseEvent *event)
{
    if (m_holding) {
        EndFailureHold();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Events go on while the question is open, so the update can finish or the window be closed before
// the answer comes. m_asking makes RunFinished park its result and blocks a second question;
// m_done is tested again afterwards. On No without a parked result, the update or the failure hold
// simply continues.
void TfrmUpdateClient::CloseGlyphClicked()
{
    if (m_done || m_asking)
        return;
    m_asking = true;
    const bool interrupt = m_options.AskYesNo(this, UpdateTexts::AskInterrupt);
    m_asking = false;
    if (m_done)
        return;
    if (interrupt) {
        // Set before the worker is stopped, so that a result it has already posted is ignored when
        // it arrives.
        m_done = true;
        m_startTimer.stop();
        m_statusTimer.stop();
        StopWorker();
        emit Finished(false, false);
        close();
    } else if (m_pendingFinish && !m_holding) {
        m_pendingFinish = false;
        RunFinished(m_pendingUpdated);
    }
}

// Aborting has to come before the join, or the window would wait for the running transfer. Before
// the first timer tick there is neither client nor worker, and a repeated call finds nothing left
// to join.
void TfrmUpdateClient::StopWorker()
{
    if (m_ftp)
        m_ftp->Abort();
    if (m_worker.joinable())
        m_worker.join(); // bounded: the abort ends the transfer, every step has its time-outs
}

void TfrmUpdateClient::closeEvent(QCloseEvent *event)
{
    // StartProgram and a confirmed interruption set m_done before they call close(), so for them
    // this block is skipped and Finished is not emitted twice.
    if (!m_done) {
        // Closed from outside (window manager, keyboard): like the close glyph's Yes.
        m_done = true;
        m_startTimer.stop();
        m_statusTimer.stop();
        StopWorker();
        emit Finished(false, false);
    }
    event->accept();
}

void TfrmUpdateClient::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, QColor(0x1c, 0x3f, 0x6e));
    gradient.setColorAt(1.0, QColor(0x0b, 0x1a, 0x33));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(0x5d, 0x84, 0xb8));
    // A one-pixel outline extends one pixel past its rectangle on the right and at the bottom, so
    // the size is reduced by one to keep those edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawLine(20, 180, width() - 20, 180);
}
