// Every window in every shipped language, against the demo broker: the texts the program looks up
// are exactly the keys of each shipped language file; in English no translated caption, menu,
// tool bar button or its hint, tab, column head, chart popup entry, message box or result text
// is left in Chinese; no caption anywhere shows an object name or is wider than its control; the
// tool bars fit a 1024x768 window.
#include "tests/terminal/windows/text/windowtour.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>

#include <map>
#include <set>

using namespace vlmtest;

namespace {

using Key = std::pair<QByteArray, QByteArray>; // class id, resource id, lower case

Key KeyOf(const QByteArray &ClassId, const QByteArray &ResID)
{
    return {ClassId.toLower(), ResID.toLower()};
}

std::map<Key, QString> LoadTable(const QString &File)
{
    TSYSResources table;
    table.FileName = File;
    table.LoadFromFile();
    std::map<Key, QString> out;
    for (int i = 0; i < table.Count(); ++i)
        out[KeyOf(table.Items(i)->ClassId, table.Items(i)->ResID)] = FromGbk(table.Items(i)->Resource);
    return out;
}

// What a shipped file holds, as it lies (without the built-in texts added on loading).
std::set<Key> KeysOfFile(const QString &File)
{
    TSYSResources table;
    QFile f(File);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << File.toStdString();
    table.Clear();
    table.LoadFromStream(&f);
    std::set<Key> out;
    for (int i = 0; i < table.Count(); ++i)
        out.insert(KeyOf(table.Items(i)->ClassId, table.Items(i)->ResID));
    return out;
}

bool HasHan(const QString &Text)
{
    static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    return Text.contains(han);
}

// The characters of Text that Traditional writing does not use: Big5, Taiwan's character set,
// holds the traditional characters and the shared ones, not the simplified forms (们, 户, 账).
QString SimplifiedOnly(const QString &Text)
{
    QString out;
    for (const QChar c : Text) {
        if (c.unicode() < 0x4e00 || c.unicode() > 0x9fff)
            continue;
        QStringEncoder big5("Big5", QStringConverter::Flag::Stateless);
        const QByteArray bytes = big5.encode(QString(c));
        if (big5.hasError() || bytes.isEmpty() || bytes == "?")
            out += c;
    }
    return out;
}

// Text without the names of the products, which are the server's data in the server's script.
QString WithoutProductNames(QString Text)
{
    if (!AppDM)
        return Text;
    for (int i = 0; i < AppDM->Products().Count(); ++i)
        Text.remove(FromGbk(AppDM->Products().Items(i)->sName));
    return Text;
}

// One text a user reads, with where it was found.
struct Seen
{
    QString Where;      // form / component
    QByteArray ClassId; // its key in the text table, when it has one
    QByteArray ResID;
    QString Text;
    QString ObjectName;
};

// The captions the text table translates (the form's and its components'), the tab texts, the
// column heads, the menu bar, the tool bar buttons and the popup menus of a form.
QList<Seen> TextsOf(QWidget *Form)
{
    QList<Seen> out;
    const QByteArray form = ToGbk(Form->objectName());
    TCaptionAdapter captions(Form);
    const TCaptionedForm &f = captions.Form();
    // A caption the table leaves alone (tag 99) is set by its window in the window's language
    // or is data; it is checked as every other text, without a key of the table.
    const auto keyed = [&form](int Tag) { return Tag == KeepDesignTextTag ? QByteArray() : form; };
    if (!f.Caption.isEmpty())
        out.append({Form->objectName() + "/Caption", keyed(f.Tag), "Caption", FromGbk(f.Caption), Form->objectName()});
    for (const TCaptionedComponent &c : f.Components) {
        if (c.Name.isEmpty() || c.HasAction || c.Caption.isEmpty() || c.Caption == "-")
            continue;
        out.append(
            {Form->objectName() + '/' + FromGbk(c.Name), keyed(c.Tag), c.Name, FromGbk(c.Caption), FromGbk(c.Name)});
    }
    for (QTabBar *bar : Form->findChildren<QTabBar *>()) {
        // The chart tabs show the product's name from the server.
        if (bar->parentWidget() && bar->parentWidget()->objectName() == QLatin1String("ChartMng"))
            continue;
        for (int i = 0; i < bar->count(); ++i)
            out.append({Form->objectName() + "/tab", {}, {}, bar->tabText(i), {}});
    }
    for (QAbstractItemView *view : Form->findChildren<QAbstractItemView *>()) {
        if (!view->model() || view->window() != Form)
            continue;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            out.append({Form->objectName() + '/' + view->objectName() + "/head",
                        {},
                        {},
                        view->model()->headerData(c, Qt::Horizontal).toString(),
                        {}});
    }
    for (QMenuBar *bar : Form->findChildren<QMenuBar *>())
        for (QAction *a : bar->actions())
            out.append({Form->objectName() + "/menu", {}, {}, a->text(), a->objectName()});
    QList<QMenu *> menus = Form->findChildren<QMenu *>();
    if (auto *menu = qobject_cast<QMenu *>(Form))
        menus.append(menu);
    for (QMenu *menu : menus) {
        for (QAction *a : menu->actions()) {
            // Indicator entries carry the definitions' own names.
            if (!a->isSeparator() && a->data().toInt() < 8000)
                out.append({Form->objectName() + "/popup", {}, {}, a->text(), a->objectName()});
        }
    }
    for (QToolBar *bar : Form->findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->isVisible() && !a->isSeparator()) {
                out.append({Form->objectName() + '/' + bar->objectName(), {}, {}, a->text(), a->objectName()});
                out.append(
                    {Form->objectName() + '/' + bar->objectName() + "/hint", {}, {}, a->toolTip(), a->objectName()});
            }
    return out;
}

// Every caption fits its control, and no tool bar hides buttons behind its extension arrow.
void ExpectEverythingFits(QWidget *Form, const char *Language)
{
    for (QWidget *w : Form->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(Form) || w->window() != Form)
            continue;
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap() && l->pixmap().isNull())
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        if (text.isEmpty())
            continue;
        EXPECT_GE(w->width(), w->sizeHint().width())
            << Language << ": " << Form->objectName().toStdString() << '/' << w->objectName().toStdString() << " \""
            << text.toStdString() << '"';
    }
    // Column heads: the text within its column. The Chinese design itself gives the chart column
    // of the quote board a title wider than its icons, so the heads are checked in English.
    for (QAbstractItemView *view : Form->findChildren<QAbstractItemView *>()) {
        if (QLatin1String(Language) != QLatin1String("English"))
            break;
        auto *table = qobject_cast<QTableView *>(view);
        if (!table || !table->isVisibleTo(Form) || !table->model() || table->horizontalHeader()->isHidden())
            continue;
        QHeaderView *head = table->horizontalHeader();
        for (int c = 0; c < head->count(); ++c) {
            const QString text = table->model()->headerData(c, Qt::Horizontal).toString();
            if (head->isSectionHidden(c) || text.isEmpty())
                continue;
            EXPECT_LE(head->fontMetrics().horizontalAdvance(text) + 4, head->sectionSize(c))
                << Language << ": " << table->objectName().toStdString() << " column " << c << " \""
                << text.toStdString() << '"';
        }
    }
    for (QToolBar *bar : Form->findChildren<QToolBar *>()) {
        if (auto *more = bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"))) {
            EXPECT_FALSE(more->isVisible())
                << Language << ": tool bar " << bar->objectName().toStdString()
                << " does not fit: " << bar->sizeHint().width() << " > " << bar->width() << " of " << Form->width();
        }
    }
}

class EveryWindow : public WindowTour
{};

TEST_F(EveryWindow, LooksUpExactlyTheKeysOfEachShippedLanguageFile)
{
    const QString table = Tour(TourSimplified, false, [](QWidget *) {});
    ASSERT_TRUE(QFile::exists(table)) << "the debug key did not write the table back";
    // Kept for tools/lang/makelng.py, which makes the language files from it.
    const QString kept = QStringLiteral(VLM_BINARY_DIR "/artefacts/TextTable.lng");
    QDir().mkpath(QStringLiteral(VLM_BINARY_DIR "/artefacts"));
    QFile::remove(kept);
    EXPECT_TRUE(QFile::copy(table, kept));

    const std::set<Key> looked = KeysOfFile(table);
    // The tour reached the last window of each kind.
    for (const Key &k : {KeyOf("frmExplorer", "actChart_Option"), KeyOf("TGP", "Popup(21)"),
                         KeyOf("TZKRSSNewsGrid", "TZKRSSNewsGrid_GridTitle(1)"), KeyOf("", "OrderCaption"),
                         KeyOf("frmReportPreview", "btnPrint"), KeyOf("FormNewsDetail", "Caption")})
        EXPECT_TRUE(looked.count(k)) << k.first.toStdString() << " " << k.second.toStdString();
    for (const char *name : {"English.lng", "Simplified.lng", "Traditional.lng"}) {
        const std::set<Key> shipped = KeysOfFile(QStringLiteral(VLM_SOURCE_DIR "/lang/") + QLatin1String(name));
        for (const Key &k : looked)
            EXPECT_TRUE(shipped.count(k)) << name << " lacks [" << k.first.toStdString() << "] "
                                          << k.second.toStdString() << " (run tools/lang/makelng.py)";
        for (const Key &k : shipped)
            EXPECT_TRUE(looked.count(k)) << name << " holds [" << k.first.toStdString() << "] "
                                         << k.second.toStdString() << ", which nothing looks up";
    }
}

TEST_F(EveryWindow, EnglishLeavesNoChineseAndEverythingFits)
{
    std::set<Key> chinese; // keys whose built-in text is Chinese
    const QString simplified = Tour(TourSimplified, false, [](QWidget *form) {
        for (const Seen &s : TextsOf(form))
            EXPECT_TRUE(s.ObjectName.isEmpty() || s.Text != s.ObjectName) << s.Where.toStdString();
    });
    for (const auto &[key, text] : LoadTable(simplified))
        if (HasHan(text))
            chinese.insert(key);
    ASSERT_FALSE(chinese.empty());

    const QString pictures = QStringLiteral(VLM_BINARY_DIR "/artefacts");
    QDir().mkpath(pictures);
    int forms = 0;
    RunTimeTexts.clear();
    Tour(TourEnglish, true, [&](QWidget *form) {
        ++forms;
        for (const Seen &s : TextsOf(form)) {
            SCOPED_TRACE(s.Where.toStdString() + " \"" + s.Text.toStdString() + '"');
            if (!s.ClassId.isNull()) {
                if (chinese.count(KeyOf(s.ClassId, s.ResID))) {
                    EXPECT_FALSE(HasHan(s.Text));
                }
            } else {
                EXPECT_FALSE(HasHan(s.Text));
            }
            EXPECT_TRUE(s.ObjectName.isEmpty() || s.Text != s.ObjectName);
        }
        // The status line is built from a template of the table at its first showing.
        if (auto *status = form->findChild<QLabel *>(QStringLiteral("lblCustInfo"))) {
            EXPECT_FALSE(status->text().isEmpty());
            EXPECT_FALSE(HasHan(status->text())) << status->text().toStdString();
        }
        ExpectEverythingFits(form, "English");
        if (!qobject_cast<QMenu *>(form))
            form->grab().save(pictures + "/english-" + form->objectName() + ".png");
    });
    EXPECT_GE(forms, 17);
    // Message boxes, result pages and the status line's line state: English but for the names
    // of the products, which are the server's data.
    EXPECT_GE(RunTimeTexts.size(), 12);
    for (QString text : RunTimeTexts) {
        const QString shown = text;
        for (const QString &name : ProductNames)
            text.remove(name);
        EXPECT_FALSE(HasHan(text)) << shown.toStdString();
    }
}

TEST_F(EveryWindow, TraditionalComesFromItsFileAndEverythingFits)
{
    const std::map<Key, QString> file = LoadTable(QStringLiteral(VLM_SOURCE_DIR "/lang/Traditional.lng"));
    RunTimeTexts.clear();
    Tour(TourTraditional, true, [&](QWidget *form) {
        for (const Seen &s : TextsOf(form)) {
            SCOPED_TRACE(s.Where.toStdString() + " \"" + s.Text.toStdString() + '"');
            EXPECT_TRUE(s.ObjectName.isEmpty() || s.Text != s.ObjectName);
            EXPECT_EQ(SimplifiedOnly(WithoutProductNames(s.Text)), QString()) << "simplified characters";
            if (!s.ClassId.isNull() && s.ResID != "Caption") {
                const auto it = file.find(KeyOf(s.ClassId, s.ResID));
                if (it != file.end()) {
                    EXPECT_EQ(s.Text, it->second);
                }
            }
        }
        // Captions written with an argument: the close and modify dialog, the pending order.
        if (form->objectName() == QLatin1String("frmOrderSellDlgEx")) {
            EXPECT_TRUE(form->windowTitle().startsWith(QString::fromUtf8("訂單 # ")))
                << form->windowTitle().toStdString();
        }
        if (form->objectName() == QLatin1String("frmTradePendDlg")) {
            EXPECT_EQ(form->windowTitle(), QString::fromUtf8("委託訂單 # 0"));
        }
        ExpectEverythingFits(form, "Traditional");
    });
    // Message boxes and the texts written at run time: traditional but for the products' names.
    EXPECT_GE(RunTimeTexts.size(), 12);
    for (QString text : RunTimeTexts) {
        const QString shown = text;
        for (const QString &name : ProductNames)
            text.remove(name);
        EXPECT_EQ(SimplifiedOnly(text), QString()) << shown.toStdString();
    }
}

} // namespace
