#include "terminal/windows/base/frmbasedlgex.h"

#include "public/gbktext.h"
#include "public/log.h"
#include "public/tickrec.h"
#include "public/tools.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/session/appdm.h"
#include "terminal/windows/base/captionadapter.h"
#include "terminal/windows/base/captionfit.h"
#include "terminal/windows/base/formtexts.h"
#include "terminal/windows/login/appdmloginactions.h"

#include <exception>

TfrmBaseDlgEx::TfrmBaseDlgEx(QWidget *parent) : QDialog(parent), m_observer(std::make_unique<TTickUpdateObserver>())
{
    setObjectName(QStringLiteral("frmBaseDlgEx"));
    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setSingleShot(true);
    m_timer1.setInterval(1000);
    connect(&m_timer1, &QTimer::timeout, this, &TfrmBaseDlgEx::Timer1Timer);
}

TfrmBaseDlgEx::~TfrmBaseDlgEx()
{
    m_timer1.stop();
    // The observer must leave the tick store before it is freed.
    if (m_registered)
        StopTicks();
}

void TfrmBaseDlgEx::Construct(const TDlgEnv &env)
{
    if (m_created)
        return;
    m_env = env;
    m_created = true;
    FormCreate();
}

void TfrmBaseDlgEx::FormCreate()
{
    if (m_env.Resources)
        TCaptionAdapter::Apply(*m_env.Resources, this);
    ApplyCaptions();
    // A translated caption is often longer than the Chinese one the window was laid out for.
    FitCaptions(this);
    m_registered = false;
}

void TfrmBaseDlgEx::showEvent(QShowEvent *event)
{
    if (!m_created) {
        // A dialog built without Create(): run its creation now rather than show it untranslated.
        LogFmt("%s shown without its creation step", objectName());
        Construct(TDlgEnv::FromAppDM());
    }
    QDialog::showEvent(event);
}

void TfrmBaseDlgEx::EnableTicks()
{
    m_closed = false;
    m_timer1.start();
}

void TfrmBaseDlgEx::Timer1Timer()
{
    m_timer1.stop();
    // A dialog that closed while the timer ran stays off the feed.
    if (m_closed || m_registered || !m_env.TickStore)
        return;
    m_env.TickStore->AddObserver(m_observer.get());
    m_observer->OnTick = [this](TTickUpdateObserver *sender, const TTickRec &tick) {
        // A dialog that stopped its ticks inside an earlier call of this tick hears no more.
        if (!m_registered)
            return;
        ++m_inTick;
        try {
            HandleTick(sender, tick);
        } catch (const std::exception &e) {
            LogFmt("%s.HandleTick: %s", objectName(), e.what());
        } catch (...) {
            LogFmt("%s.HandleTick: unknown error", objectName());
        }
        --m_inTick;
    };
    m_registered = true;
}

void TfrmBaseDlgEx::StopTicks()
{
    if (!m_registered)
        return;
    m_registered = false;
    if (m_env.TickStore)
        m_env.TickStore->RemoveObserver(m_observer.get());
    // The hook is cleared unless this call comes from inside it (a dialog closing itself on a
    // tick): the running hook must not be destroyed under its feet; the flag above silences it.
    if (m_inTick == 0) {
        QMutexLocker lock(&m_observer->Mutex());
        m_observer->OnTick = nullptr;
    }
}

void TfrmBaseDlgEx::HandleTick(TTickUpdateObserver *, const TTickRec &) {}

void TfrmBaseDlgEx::HandleTradeResult(const TTradeResultRec &) {}

void TfrmBaseDlgEx::FormClose()
{
    m_closed = true;
    m_timer1.stop();
    StopTicks();
}

void TfrmBaseDlgEx::done(int result)
{
    FormClose();
    QDialog::done(result);
}

QString TfrmBaseDlgEx::GetResText(const QByteArray &Name, const QString &Default) const
{
    return TFormTexts(m_env.Resources, {}).Get(Name, Default);
}

QString TfrmBaseDlgEx::FormatResText(const QByteArray &Name, const QString &Default, const TextArgs &Args) const
{
    return TFormTexts(m_env.Resources, {}).Format(Name, Default, Args);
}

QString TfrmBaseDlgEx::GetFormText(const QByteArray &Name, const QString &Default) const
{
    return TFormTexts(m_env.Resources, ToGbk(objectName())).Get(Name, Default);
}

QString TfrmBaseDlgEx::FormatFormText(const QByteArray &Name, const QString &Default, const TextArgs &Args) const
{
    return TFormTexts(m_env.Resources, ToGbk(objectName())).Format(Name, Default, Args);
}

TDlgEnv TDlgEnv::FromAppDM()
{
    if (AppDM)
        return DlgEnvOf(*AppDM);
    // Without a data module a dialog shows its design texts and receives no ticks.
    TDlgEnv env;
    env.ProgramFolder = GetAppFolder();
    return env;
}
