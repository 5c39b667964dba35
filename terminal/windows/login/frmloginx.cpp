/*
 * Shows a frameless login window that takes an account, password, language and connection
 * settings, then logs in and loads the session data. The constructor builds the widgets, then
 * fills them from the distribution and the saved configuration; picking a language reloads the
 * text table and rewrites the captions. BitBtn4Click drives the login: it checks the fields,
 * copies the proxy settings into the configuration, calls Login, saves the user's choices and
 * calls LoadSessionData. Those two calls run a nested event loop, so the window can be closed or
 * deleted during them. m_busy and m_closeRequested link that handler to reject and closeEvent:
 * closing while busy only hides the window and abandons the request, and the handler then ends the
 * dialog.
 */
#include "terminal/windows/login/frmloginx.h"
#include "public/gui/apptitle.h"
#include "public/gui/dialogptr.h"
#include "public/gui/messagebox.h"
#include "public/gui/qttranslations.h"

#include "public/gbktext.h"
#include "public/gfx/tcolor.h"
#include "public/gui/openurl.h"
#include "public/inifile.h"
#include "public/log.h"
#include "public/softdistribution.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/config/textformat.h"
#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/base/captionadapter.h"
#include "terminal/windows/base/captionfit.h"
#include "terminal/windows/base/clicklabel.h"
#include "terminal/windows/base/designwidgets.h"
#include "terminal/windows/base/fieldmark.h"
#include "terminal/windows/base/formtexts.h"
#include "terminal/windows/base/frmwarningdlg.h"
#include "terminal/windows/base/passwordcharset.h"
#include "terminal/windows/base/textboxes.h"
#include "terminal/windows/base/waitcursor.h"
#include "terminal/windows/login/frmcustregister.h"
#include "terminal/windows/login/loginactions.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

using namespace DesignWidgets;

namespace {

constexpr int kWidth = 525;
constexpr int kHeight = 312;
// Shared by IsCaptionArea, which decides where a press drags the window, and PlainBackground,
// which paints the strip there. Changing it moves both together.
constexpr int kCaptionHeight = 50;

// The language items and the file names of their text tables.
const char *const kLanguageFiles[] = {"English", "Simplified", "Traditional"};

// The close picture: a cross on a round face, drawn here rather than shipped.
QPixmap closePicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.setBrush(QColor(200, 60, 50));
    // The half-pixel inset keeps the one-pixel outline inside the pixmap: for size 22 the circle
    // spans 0.5 to 21.5.
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // Margin of the cross on each side: for size 22 it is 7.04, so both strokes run from 7.04 to
    // 14.96.
    const qreal m = size * 0.32;
    p.drawLine(QPointF(m, m), QPointF(size - m, size - m));
    p.drawLine(QPointF(size - m, m), QPointF(m, size - m));
    return pixmap;
}

void setTextColor(QWidget *w, TColor color)
{
    SetCaptionColor(w, color);
}

} // namespace

TfrmLoginX::TfrmLoginX(const TLoginEnv &env, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_env(env)
{
    // The order matters: FormCreate fills the widgets made here, and through cmblanguageChange it
    // also uses m_design, so both must exist before it runs.
    CreateComponents();
    m_design = std::make_unique<TCaptionAdapter>(this);
    FormCreate();
}

TfrmLoginX::~TfrmLoginX() = default;

QString TfrmLoginX::ProgramFile(const QString &name) const
{
    return QDir(m_env.ProgramFolder).filePath(name);
}

void TfrmLoginX::CreateComponents()
{
    setObjectName(QStringLiteral("frmLoginX"));
    SetTag(this, KeepDesignTextTag); // the caption is the distribution's program name
    setFixedSize(kWidth, kHeight);
    setFont(DesignFont(QStringLiteral("宋体"), 15));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, kWidth, kHeight);
    Image1->setScaledContents(true);

    // The picture sits inside the caption strip, so IsCaptionArea has to leave its rectangle out,
    // or a press on it could start a window move.
    Image2 = Link(this, "Image2", QString(), QRect(kWidth - 30, 8, 22, 22));
    Image2->setPixmap(closePicture(22));
    connect(Image2, &TClickLabel::clicked, this, &TfrmLoginX::Image2Click);

    // The main page.
    RzPanel1 = new QWidget(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    // Leaves the top 63 pixels for the caption and ends at 298, two pixels above the progress bar,
    // which starts at 300.
    RzPanel1->setGeometry(0, 63, kWidth, kHeight - 63 - 14);
    const int cx = 110, fx = 200, fw = 215, rh = 24;
    Label3 = Label(RzPanel1, "Label3", QStringLiteral("帐号类型"), QRect(cx, 6, 88, rh));
    cmbtype = List(RzPanel1, "cmbtype", {QStringLiteral("模拟账户"), QStringLiteral("实盘账户")}, QRect(fx, 6, fw, rh));
    Label2 = Label(RzPanel1, "Label2", QStringLiteral("选择语言"), QRect(cx, 38, 88, rh));
    cmblanguage = List(RzPanel1, "cmblanguage",
                       {QStringLiteral("English"), QStringLiteral("简体中文"), QStringLiteral("繁體中文")},
                       QRect(fx, 38, fw, rh));
    Label9 = Label(RzPanel1, "Label9", QStringLiteral("用户账户"), QRect(cx, 70, 88, rh));
    cmbUser = List(RzPanel1, "cmbUser", {}, QRect(fx, 70, fw, rh));
    cmbUser->setEditable(true);
    // Pressing Enter on a typed id must not add it to the list, which shows the accounts from the
    // configuration.
    cmbUser->setInsertPolicy(QComboBox::NoInsert);
    // Account ids are upper case, whether typed, picked from the list or put in by the program.
    connect(cmbUser, &QComboBox::editTextChanged, this, [this](const QString &text) {
        // setText emits the signal again, but the text is then already upper case and the nested
        // call returns at the comparison, so this does not loop.
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        QLineEdit *edit = cmbUser->lineEdit();
        // setText moves the cursor to the end. Putting it back lets the user type in the middle of
        // an id: with "AbC" and the cursor after the b, it stays there once the text is "ABC".
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
    Label10 = Label(RzPanel1, "Label10", QStringLiteral("用户密码"), QRect(cx, 102, 88, rh));
    edtPwd = Edit(RzPanel1, "edtPwd", QRect(fx, 102, fw, rh), 0, true);

    // Starts unticked and is not stored with the user's choices, so the agreement has to be ticked
    // anew each time the window is created.
    chbConfirm = new QCheckBox(RzPanel1);
    chbConfirm->setObjectName(QStringLiteral("chbConfirm"));
    chbConfirm->setGeometry(fx, 136, 18, 20);
    lblConfirm = Link(RzPanel1, "lblConfirm", QStringLiteral("同意入市协议"), QRect(fx + 20, 136, 110, 20));
    chbRemind = new QCheckBox(RzPanel1);
    chbRemind->setObjectName(QStringLiteral("chbRemind"));
    chbRemind->setChecked(true);
    chbRemind->setGeometry(fx + 134, 136, 18, 20);
    Label12 = Label(RzPanel1, "Label12", QStringLiteral("记住我?"), QRect(fx + 154, 136, 70, 20));

    BitBtn1 = Button(RzPanel1, "BitBtn1", QStringLiteral("设置"), QRect(fx, 168, 100, 30));
    BitBtn4 = Button(RzPanel1, "BitBtn4", QStringLiteral("登录"), QRect(fx + fw - 100, 168, 100, 30));
    BitBtn4->setDefault(true);
    Label4 = Link(RzPanel1, "Label4", QStringLiteral("注册模拟帐号"), QRect(cx - 90, 210, 120, 20));
    lblHomePage = Link(RzPanel1, "lblHomePage", QString(), QRect(fx, 210, 300, 20));
    SetTag(lblHomePage, KeepDesignTextTag); // shows the firm's address, in no language

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, kHeight - 12, kWidth, 12);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    // The settings page, over the main page.
    pnOption = new QWidget(this);
    pnOption->setObjectName(QStringLiteral("pnOption"));
    // Same rectangle as RzPanel1. The two pages share the place, and BitBtn1Click shows one while
    // hiding the other.
    pnOption->setGeometry(0, 63, kWidth, kHeight - 63 - 14);
    Label1 = Label(pnOption, "Label1", QStringLiteral("网络线路"), QRect(cx, 6, 88, rh));
    cmbNet =
        List(pnOption, "cmbNet", {QStringLiteral("自动选择"), QStringLiteral("电信线路"), QStringLiteral("联通线路")},
             QRect(fx, 6, fw, rh));
    Label11 = Label(pnOption, "Label11", QStringLiteral("服务器"), QRect(cx, 38, 88, rh));
    cmbServer = List(pnOption, "cmbServer", {}, QRect(fx, 38, fw, rh));
    Label5 = Label(pnOption, "Label5", QStringLiteral("代理类型"), QRect(cx, 70, 88, rh));
    ComboBox1 =
        List(pnOption, "ComboBox1",
             {QStringLiteral("None"), QStringLiteral("HTTP"), QStringLiteral("SOCKS4"), QStringLiteral("SOCKS5")},
             QRect(fx, 70, fw, rh));
    Label6 = Label(pnOption, "Label6", QStringLiteral("主机名称"), QRect(cx, 102, 88, rh));
    Edit1 = Edit(pnOption, "Edit1", QRect(fx, 102, 145, rh));
    Edit2 = Edit(pnOption, "Edit2", QRect(fx + 150, 102, fw - 150, rh));
    Label7 = Label(pnOption, "Label7", QStringLiteral("用户名称"), QRect(cx, 134, 88, rh));
    Edit3 = Edit(pnOption, "Edit3", QRect(fx, 134, fw, rh));
    Label8 = Label(pnOption, "Label8", QStringLiteral("用户密码"), QRect(cx, 166, 88, rh));
    Edit4 = Edit(pnOption, "Edit4", QRect(fx, 166, fw, rh), 0, true);
    AdvGlowButton1 = Button(pnOption, "AdvGlowButton1", QStringLiteral("确定"), QRect(fx + fw - 100, 200, 100, 30));
    pnOption->hide();

    // Captions on the background picture: white, the check-box row in navy on its light band.
    for (QLabel *l : {Label3, Label2, Label9, Label10, Label1, Label11, Label5, Label6, Label7, Label8})
        setTextColor(l, clWindow);
    // The cast gives both entries the type QLabel *, without which the braced list has no single
    // element type for the loop.
    for (QLabel *l : {static_cast<QLabel *>(lblConfirm), Label12})
        setTextColor(l, clNavy);
    setTextColor(Label4, clYellow);
    setTextColor(lblHomePage, clWindow);

    // activated fires only when the user picks an item, not on setCurrentIndex. FormCreate
    // therefore calls cmblanguageChange itself after choosing the saved language.
    connect(cmblanguage, &QComboBox::activated, this, &TfrmLoginX::cmblanguageChange);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmLoginX::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmLoginX::BitBtn1Click);
    // The settings button and the OK button share one slot, since each just swaps the pages. The
    // settings are not checked here but in CopyProxySettings, at login.
    connect(AdvGlowButton1, &QPushButton::clicked, this, &TfrmLoginX::BitBtn1Click);
    connect(Label4, &TClickLabel::clicked, this, &TfrmLoginX::Label4Click);
    connect(lblConfirm, &TClickLabel::clicked, this, &TfrmLoginX::lblConfirmClick);
    connect(lblHomePage, &TClickLabel::clicked, this, &TfrmLoginX::lblHomePageClick);

    // Tab follows the page as it is read: top to bottom, left to right.
    TabOrder({cmbtype, cmblanguage, cmbUser, edtPwd, chbConfirm, chbRemind, BitBtn1, BitBtn4, Label4});
    TabOrder({cmbNet, cmbServer, ComboBox1, Edit1, Edit2, Edit3, Edit4, AdvGlowButton1});

    // What a running login is doing, over the progress bar's place at the bottom.
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText); // holds the account id as typed
    SetTag(lblStatus, KeepDesignTextTag);
    // Ends at 298, just above the progress bar. Being created after both pages, the label is
    // stacked over their lower edge.
    lblStatus->setGeometry(12, kHeight - 34, kWidth - 24, 20);
    setTextColor(lblStatus, clWindow);
    lblStatus->hide();

    edtPwd->installEventFilter(this);
    // textEdited comes from the user's typing and not from setText. Once the user has changed the
    // refused password, a later focus change must not select the text again, or the next key would
    // wipe the new input.
    connect(edtPwd, &QLineEdit::textEdited, this, [this] { m_selectRefusedPassword = false; });
}

// Fills the widgets from the distribution and the configuration. The server list has to be filled
// before cmblanguageChange runs, because that call translates the list's first item.
void TfrmLoginX::FormCreate()
{
    TSoftDistribution &dist = *m_env.Distribution;
    TClientConfig &config = *m_env.Config;

    pnOption->move(0, 63);

    const QString title = FromGbk(dist.SoftName);
    const QString picture = ProgramFile(QStringLiteral("login.png"));
    QPixmap background;
    // A missing picture is normal and goes unlogged; one that exists but cannot be read is logged.
    // Either way the pixmap stays null and the drawn background, which carries the title, takes
    // its place.
    if (QFileInfo::exists(picture) && !background.load(picture))
        LogFmt("The picture %s cannot be read", picture);
    if (background.isNull())
        background = PlainBackground(size(), title);
    Image1->setPixmap(background);

    // UserRegType 2 offers no registration. With 1 the link opens a web page, and with other
    // values the registration dialog; see Label4Click.
    Label4->setVisible(dist.UserRegType != 2);

    if (!title.isEmpty()) {
        SetAppTitle(title);
        setWindowTitle(title);
    }
    lblHomePage->setText(FromGbk(dist.CompHomepage));

    cmbServer->clear();
    cmbServer->addItem(QStringLiteral("自动选择"));
    for (const QByteArray *name : {&dist.TradeHostName, &dist.TradeHostName2, &dist.TradeHostName3,
                                   &dist.TradeHostName4, &dist.TradeHostName5}) {
        if (!name->isEmpty())
            cmbServer->addItem(FromGbk(*name));
    }
    cmbServer->setCurrentIndex(0);
    // LastServer is a position in this list, 0 being the automatic choice. Three named servers
    // give a count of 4, so 0 to 3 are accepted; a stored 5, from a time with more servers, leaves
    // the automatic choice selected.
    if (config.LastServer >= 0 && config.LastServer < cmbServer->count())
        cmbServer->setCurrentIndex(config.LastServer);

    const QString language = FromGbk(config.SYSResourceFile);
    // Used when the stored text matches no item: Simplified Chinese. The comparison is with the
    // displayed item text, which is what SaveUserChoices stores, not with the names in
    // kLanguageFiles.
    int languageIndex = 1;
    for (int i = 0; i < cmblanguage->count(); ++i) {
        if (cmblanguage->itemText(i).compare(language, Qt::CaseInsensitive) == 0) {
            languageIndex = i;
            break;
        }
    }
    cmblanguage->setCurrentIndex(languageIndex);
    cmblanguageChange();

    if (config.LastUserType >= 0 && config.LastUserType < cmbtype->count())
        cmbtype->setCurrentIndex(config.LastUserType);

    cmbUser->clear();
    for (const QByteArray &id : std::as_const(config.UserList))
        cmbUser->addItem(FromGbk(id));
    Edit1->setText(FromGbk(config.ProxyHost));
    Edit2->setText(QString::number(config.ProxyPort));
    Edit3->setText(FromGbk(config.ProxyUser));
    Edit4->setText(FromGbk(config.ProxyPassword));
    ComboBox1->setCurrentIndex(0);
    cmbNet->setCurrentIndex(0);

    // Filling an empty combo box selects its first item. Clearing the selection and the text keeps
    // that account from showing when no account was remembered.
    cmbUser->setCurrentIndex(-1);
    cmbUser->setEditText(QString());
    if (cmbUser->count() > 0) {
        // MatchFixedString ignores case, so an id stored in lower case still finds its item. An id
        // no longer in the list leaves the field empty.
        const int found = cmbUser->findText(FromGbk(config.lastuser), Qt::MatchFixedString);
        if (!config.lastuser.isEmpty() && found >= 0)
            cmbUser->setCurrentIndex(found);
    }

    // Without the agreement text there is nothing to agree to. Hiding the check box also switches
    // off the test in BitBtn4Click, which looks at its visibility.
    if (!QFileInfo::exists(ProgramFile(QStringLiteral("confirm.rtf")))) {
        lblConfirm->hide();
        chbConfirm->hide();
    }

    // Centred on the desktop.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Selects the refused password each time the field gains focus while the flag is set. The event
// still goes on to the base class, so the field handles the focus change as usual.
bool TfrmLoginX::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtPwd && event->type() == QEvent::FocusIn && m_selectRefusedPassword)
        edtPwd->selectAll();
    return QDialog::eventFilter(watched, event);
}

QWidget *TfrmLoginX::FirstInput() const
{
    // A remembered account leaves only the password to type.
    return cmbUser->currentText().trimmed().isEmpty() ? static_cast<QWidget *>(cmbUser) : edtPwd;
}

void TfrmLoginX::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. The focus then stays where the user left it.
    if (!event->spontaneous())
        FirstInput()->setFocus(Qt::OtherFocusReason);
}

void TfrmLoginX::cmblanguageChange()
{
    const int index = cmblanguage->currentIndex();
    // Every index other than 1 and 2 falls back to the English table, so -1, meaning no selection,
    // cannot read outside the array.
    const char *file = (index == 1 || index == 2) ? kLanguageFiles[index] : kLanguageFiles[0];
    TSYSResources &res = *m_env.Resources;
    res.FileName = ProgramFile(QString::fromLatin1(file) + QStringLiteral(".lng"));
    res.LoadFromFile();
    // Qt's own texts (the buttons of the boxes) follow the language too.
    UseQtTranslations(QtLocaleOfLanguage(QString::fromLatin1(file)));
    m_design->RestoreCollected();
    TCaptionAdapter::Apply(res, this);
    FitCaptions(this);
    const int type = cmbtype->currentIndex();
    // The items are renamed in place because their positions carry the meaning: the index goes to
    // Login and is stored as LastUserType, whatever the language.
    cmbtype->setItemText(0, FromGbk(res.GetResource(QByteArray(), "PRACTICE", ToGbk(QStringLiteral("模拟账户")))));
    cmbtype->setItemText(1, FromGbk(res.GetResource(QByteArray(), "LIVE", ToGbk(QStringLiteral("真实账户")))));
    cmbtype->setCurrentIndex(type);
    ApplyLineTexts();
}

// Translates the entries of the line and server lists by position. The selected index of both
// lists stays the same, so this can run again at each language change.
void TfrmLoginX::ApplyLineTexts()
{
    if (!m_env.Resources)
        return;
    const TFormTexts texts(m_env.Resources, ToGbk(objectName()));
    static const struct
    {
        const char *Key;
        const char16_t *Text;
    } lines[] = {{"LineAuto", u"自动选择"}, {"LineTelecom", u"电信线路"}, {"LineUnicom", u"联通线路"}};
    // Bounded by the items in the list and by the three rows of the table. A fourth line added to
    // cmbNet would keep its design text until the table and this limit grow too.
    for (int i = 0; i < cmbNet->count() && i < 3; ++i)
        cmbNet->setItemText(i, texts.Get(lines[i].Key, QString::fromUtf16(lines[i].Text)));
    // The server list starts with the automatic choice; the rest are the installation's names.
    if (cmbServer->count() > 0)
        cmbServer->setItemText(0, texts.Get(lines[0].Key, QString::fromUtf16(lines[0].Text)));
}

// Runs the window modally. True is returned only for Accepted, which BitBtn4Click gives after both
// the login and the loading of the session data succeeded.
bool TfrmLoginX::ExecuteLogin(const TLoginEnv &Env)
{
    auto login = MakeDialog<TfrmLoginX>(Env);
    const int result = login->exec();
    return login && result == QDialog::Accepted;
}

void TfrmLoginX::ShowError(const QString &text)
{
    ShowErrorBox(this, text);
}

// Checks the port before writing anything, so a refused port leaves the whole configuration as it
// was. The port must be an integer even when no proxy is chosen. The values go into the shared
// configuration object only; saving follows in SaveUserChoices after a successful login.
bool TfrmLoginX::CopyProxySettings()
{
    TClientConfig &config = *m_env.Config;
    qint64 port = 0;
    const QString portText = Edit2->text();
    // Parsed as 64 bits so that the range test sees the real number: 3000000000 is refused here,
    // whereas narrowing it straight to qint32 would turn it into a different port.
    if (!TIniFile::ParseInteger(portText.trimmed().toLatin1(), port) || port < INT_MIN || port > INT_MAX) {
        ShowError(TFormTexts(m_env.Resources, "frmLoginX")
                      .Format("ProxyPortInvalid", QStringLiteral("'%s' is not a valid integer value"), {portText}));
        return false;
    }
    config.ProxyIs = ComboBox1->currentIndex();
    config.ProxyHost = ToGbk(Edit1->text());
    config.ProxyPort = qint32(port);
    config.ProxyUser = ToGbk(Edit3->text());
    config.ProxyPassword = ToGbk(Edit4->text());
    return true;
}

// Called once the login has succeeded, with the line and server variables that were handed to
// Login rather than a fresh reading of the lists.
void TfrmLoginX::SaveUserChoices(int line, int server)
{
    TClientConfig &config = *m_env.Config;
    config.SYSResourceFile = ToGbk(cmblanguage->currentText());
    config.LastUserType = cmbtype->currentIndex();
    // An empty id is stored when the user does not want to be remembered; FormCreate then leaves
    // the account field blank and FirstInput puts the focus there.
    config.lastuser = chbRemind->isChecked() ? ToGbk(cmbUser->currentText().trimmed()) : QByteArray();
    config.LastServer = server;
    config.LastNet = line;
    QString error;
    // The choices not being kept is no reason to stop a login that succeeded.
    if (!config.Save(error))
        LogFmt("user.cfg: %s", error);
}

// Can be called twice with the same value: a second true keeps the existing wait cursor and a
// second false resets an empty pointer. BitBtn4Click relies on this, as it often ends the busy
// state itself before its scope guard does so again.
void TfrmLoginX::SetBusy(bool busy)
{
    if (busy && !m_waitCursor)
        m_waitCursor = std::make_unique<TWaitCursor>();
    else if (!busy)
        m_waitCursor.reset();
    lblStatus->setVisible(busy);
    m_busy = busy;
    // Everything but the close picture (and the background and progress, which take no input).
    for (QWidget *w : {RzPanel1, pnOption})
        w->setEnabled(!busy);
    BitBtn4->setEnabled(!busy);
}

void TfrmLoginX::BitBtn4Click()
{
    if (m_busy)
        return;
    // Takes back the marks of an earlier refused attempt. The colours must match those given in
    // CreateComponents.
    ResetCaptionColor(Label9, clWindow);
    ResetCaptionColor(Label10, clWindow);
    ResetCaptionColor(lblConfirm, clNavy);

    const QString custId = cmbUser->currentText().trimmed();
    // Spaces around the password are dropped, so one made only of spaces counts as empty.
    const QString password = edtPwd->text().trimmed();
    if (custId.isEmpty()) {
        MarkBadField(Label9, cmbUser);
        return;
    }
    if (password.isEmpty()) {
        MarkBadField(Label10, edtPwd);
        return;
    }
    if (!IsGbkText(password)) {
        MarkBadField(Label10, edtPwd);
        ShowInfoBox(m_env.Resources, this,
                    FromGbk(m_env.Resources->GetResource(QByteArray(), PasswordCharsetKey,
                                                         ToGbk(DefaultPasswordCharsetText()))));
        return;
    }
    // isVisibleTo asks whether the box itself is hidden within the window, which FormCreate does
    // when there is no agreement file.
    if (chbConfirm->isVisibleTo(this) && !chbConfirm->isChecked()) {
        MarkBadField(lblConfirm, chbConfirm);
        return;
    }
    if (!CopyProxySettings())
        return;

    // A nested event loop runs while the requests wait: the window may be closed (and even
    // deleted by its owner) meanwhile.
    QPointer<TfrmLoginX> self(this);
    SetBusy(true);
    // Ends the busy state on every way out of the handler. It holds its own copy of the guarded
    // pointer, so it does nothing if the window was deleted meanwhile.
    const auto enable = qScopeGuard([self] {
        if (self)
            self->SetBusy(false);
    });

    int line = cmbNet->currentIndex();
    int server = cmbServer->currentIndex();
    lblStatus->setText(FromGbk(m_env.Resources->FormatResource(
        QByteArray(), "LoginWaiting", ToGbk(QStringLiteral("正在登录 %s, 请稍候... 点击右上角的关闭可取消.")),
        {custId})));
    QString error;
    const bool loggedIn = m_env.Actions->Login(ToGbk(custId), password, cmbtype->currentIndex(), line, server, error);
    // The window is gone, so no member may be touched from here on, not even to reset the busy
    // state.
    if (!self)
        return;
    // Tested before the result, so a login that completes just as the user closes the window still
    // ends as Rejected. done is called directly because reject would only ask for a close again
    // while m_busy is set.
    if (m_closeRequested) {
        SetBusy(false);
        done(QDialog::Rejected);
        return;
    }
    if (!loggedIn) {
        // The pages must be enabled again before the password field can take the focus below.
        SetBusy(false);
        ShowInfoBox(m_env.Resources, this, error);
        // The message box runs its own event loop, so the window may have been deleted while it
        // was open.
        if (self) {
            // The refused password is selected, so what the user types next replaces it; also
            // when the field gets the focus only once the window is active again.
            m_selectRefusedPassword = true;
            edtPwd->setFocus(Qt::OtherFocusReason);
            edtPwd->selectAll();
        }
        return;
    }
    // Saved before the session data is loaded, so the choices are kept even if the loading then
    // fails.
    SaveUserChoices(line, server);

    error.clear();
    // The callbacks are passed in the order start, done, step. Each tests self because the window
    // may be deleted while the loading still reports progress.
    const bool loaded = m_env.Actions->LoadSessionData(
        error,
        [self](int max) {
            if (self)
                self->LoadProgressStart(max);
        },
        [self] {
            if (self)
                self->LoadProgressDone();
        },
        [self](int value) {
            if (self)
                self->LoadProgressStep(value);
        });
    if (!self)
        return;
    SetBusy(false);
    if (m_closeRequested) {
        done(QDialog::Rejected);
        return;
    }
    if (loaded) {
        done(QDialog::Accepted);
        return;
    }
    // A failed loading leaves the window open with its pages enabled, so the user can try again.
    ShowInfoBox(m_env.Resources, this, error);
}

void TfrmLoginX::LoadProgressStart(int Max)
{
    // With a Max of 0 both ends of the range are 0, and Qt then shows a moving busy indicator
    // instead of a percentage.
    ProgressBar1->setRange(0, Max);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
}

void TfrmLoginX::LoadProgressStep(int Value)
{
    ProgressBar1->setValue(Value);
}

void TfrmLoginX::LoadProgressDone()
{
    ProgressBar1->hide();
}

// Flips both pages, which swaps them as long as exactly one is showing. isVisible is false for
// every child of a hidden window, so a call before the window is shown would make both pages
// visible.
void TfrmLoginX::BitBtn1Click()
{
    RzPanel1->setVisible(!RzPanel1->isVisible());
    pnOption->setVisible(!pnOption->isVisible());
}

void TfrmLoginX::Label4Click()
{
    const TSoftDistribution &dist = *m_env.Distribution;
    if (dist.UserRegType == 1) {
        OpenURL(FromGbk(dist.UserRegUrl));
        return;
    }
    QPointer<TfrmLoginX> self(this);
    QByteArray newId;
    const bool registered = TfrmCustRegister::ExecuteRegister(m_env.DialogEnv, this, *m_env.Actions, newId);
    // The registration dialog is modal and runs an event loop, so this window may be gone when it
    // returns. A cancelled registration leaves the fields untouched.
    if (!self || !registered)
        return;
    // Item 0 is the practice account. The new id goes into both fields because it is also the
    // account's first password.
    cmbtype->setCurrentIndex(0);
    cmbUser->setEditText(FromGbk(newId));
    edtPwd->setText(FromGbk(newId));
}

void TfrmLoginX::lblConfirmClick()
{
    auto dlg = TfrmBaseDlgEx::CreateWith<TfrmWarningDlg>(m_env.DialogEnv, this);
    // Nothing of this window is used after exec, so unlike Label4Click no guarded pointer is
    // needed.
    dlg->exec();
}

void TfrmLoginX::lblHomePageClick()
{
    OpenURL(FromGbk(m_env.Distribution->CompHomepage));
}

void TfrmLoginX::Image2Click()
{
    // Goes through the reject override, so the close picture and the Escape key behave alike, also
    // while a login is running.
    reject();
}

void TfrmLoginX::reject()
{
    if (m_busy) {
        // The running request is given up at once; the login handler then ends the window.
        RequestClose();
        return;
    }
    QDialog::reject();
}

void TfrmLoginX::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        RequestClose();
        // Ignoring the event keeps the dialog from closing under the running handler. RequestClose
        // has already hidden it, so to the user it looks closed.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Only the first call acts, so closing again does not abandon twice. The window is hidden before
// the request is given up, then waits unseen until BitBtn4Click gets control back, finds the flag
// and ends the dialog as Rejected.
void TfrmLoginX::RequestClose()
{
    if (m_closeRequested)
        return;
    m_closeRequested = true;
    hide();
    m_env.Actions->Abandon();
}

bool TfrmLoginX::IsCaptionArea(const QPoint &pos) const
{
    if (pos.y() < 0 || pos.y() >= kCaptionHeight || pos.x() < 0 || pos.x() >= width())
        return false;
    // The close picture is left out with one pixel to spare on each side, x 494 to 517 and y 7 to
    // 30. A press at (400, 20) drags the window; one at (500, 20) does not.
    return !Image2->geometry().adjusted(-1, -1, 1, 1).contains(pos);
}

// The background label lets mouse presses through to its parent, so a press on the picture arrives
// here with its position in window coordinates.
void TfrmLoginX::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && IsCaptionArea(pos)) {
        // The window manager moves the window where it can; otherwise it follows the mouse.
        if (windowHandle() && windowHandle()->startSystemMove()) {
            event->accept();
            return;
        }
        m_dragging = true;
        // Distance from the window's corner to the mouse, kept constant during the drag. With the
        // window at (100, 100) and a press at (150, 120) it is (50, 20); moving the mouse to (200,
        // 140) puts the window at (150, 120).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void TfrmLoginX::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void TfrmLoginX::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

// Paints the substitute for the picture file in layers: body, caption strip, check-box band,
// curves and title. Later layers cover earlier ones, so the order counts.
QPixmap TfrmLoginX::PlainBackground(const QSize &size, const QString &title)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, 0, size.height());
    body.setColorAt(0.0, QColor(0x2B, 0x5F, 0x96));
    body.setColorAt(1.0, QColor(0x1B, 0x3F, 0x6A));
    p.fillRect(pixmap.rect(), body);

    // The top strip that drags the window.
    QLinearGradient strip(0, 0, 0, kCaptionHeight);
    strip.setColorAt(0.0, QColor(0x16, 0x33, 0x57));
    strip.setColorAt(1.0, QColor(0x1F, 0x47, 0x75));
    p.fillRect(QRect(0, 0, size.width(), kCaptionHeight), strip);
    p.setPen(QColor(0x6F, 0xA3, 0xD8));
    p.drawLine(0, kCaptionHeight, size.width(), kCaptionHeight);

    // A light band behind the row of check boxes (their captions are navy).
    QPainterPath band;
    // Tied to the layout in CreateComponents: the panel starts at 63 and the check boxes at 136
    // within it, so the band from 195 to 223 leaves four pixels above and below the row. Move the
    // row and this must follow.
    band.addRoundedRect(QRectF(190, 63 + 132, 240, 28), 6, 6);
    p.fillPath(band, QColor(0xE8, 0xF0, 0xFA));

    // A few soft rising lines, the trade of the house.
    p.setPen(QPen(QColor(255, 255, 255, 28), 2));
    for (int i = 0; i < 4; ++i) {
        QPainterPath curve;
        // Each curve starts 18 pixels above the one before and ends 30 above it, so they fan out.
        // At height 312 the first runs from 292 up to 172 and the fourth from 238 up to 82.
        const int y0 = size.height() - 20 - i * 18;
        curve.moveTo(0, y0);
        curve.cubicTo(size.width() * 0.35, y0 - 10, size.width() * 0.6, y0 - 70 - i * 10, size.width(),
                      y0 - 120 - i * 12);
        p.drawPath(curve);
    }

    if (!title.isEmpty()) {
        p.setPen(Qt::white);
        p.setFont(DesignFont(QStringLiteral("微软雅黑"), 20, true));
        // For the window's width of 525 the title area ends at 483, short of the close picture at
        // 495.
        p.drawText(QRect(18, 0, size.width() - 60, kCaptionHeight), Qt::AlignVCenter | Qt::AlignLeft, title);
    }
    return pixmap;
}
