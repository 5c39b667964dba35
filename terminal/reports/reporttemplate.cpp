/*
 * Reads report templates from JSON into a TReportDesign and writes them back. ReadReportTemplate
 * loads a file and hands the bytes to ParseReportTemplate, which checks size, syntax and nesting
 * before Reader walks the document from page to bands, sections and items. Reader compiles the
 * cell texts on the way, so a bad expression shows up at loading, not at printing. The first error
 * ends the reading and leaves the caller's design as it was. WriteReportTemplate uses the same
 * keys, so a change to one side needs the same change on the other.
 */
#include "terminal/reports/reporttemplate.h"

#include "terminal/reports/reportdesign.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

constexpr int MaxBands = 64;
constexpr int MaxItems = 1000;
constexpr int MaxVariables = 100;
constexpr int MaxText = 4096;
// A full template reaches level 6: root 0, bands 1, band 2, body 3, items 4, item 5, its values 6.
constexpr int MaxDepth = 8;
constexpr double MaxLength = 2000; // millimetres

const char *Format = "velmora-report";

// Returns the deepest level found. It goes no further once past the limit, so its own recursion
// ends at level 9, which is enough for the caller to refuse the document.
int depthOf(const QJsonValue &v, int depth)
{
    if (depth > MaxDepth)
        return depth;
    int deepest = depth;
    if (v.isArray()) {
        for (const QJsonValue &e : v.toArray())
            deepest = std::max(deepest, depthOf(e, depth + 1));
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            deepest = std::max(deepest, depthOf(it.value(), depth + 1));
    }
    return deepest;
}

// Each method fills its output and returns true, or sets error and returns false. Callers must
// return at once on false, as the output may then be half filled.
class Reader
{
public:
    QString error;

    // Reads a number within lo to hi, both included. When an optional key is absent, out keeps its
    // value, so the caller sets the default beforehand. A key that is present with a wrong type is
    // an error even if optional.
    bool length(const QJsonObject &o, const char *key, double &out, double lo, double hi, bool required)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() && !required)
            return true;
        if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < lo || v.toDouble() > hi) {
            error = QStringLiteral("\"%1\" must be a number from %2 to %3").arg(QLatin1String(key)).arg(lo).arg(hi);
            return false;
        }
        out = v.toDouble();
        return true;
    }

    bool item(const QJsonValue &v, TReportItem &item)
    {
        if (!v.isObject()) {
            error = QStringLiteral("an item must be an object");
            return false;
        }
        const QJsonObject o = v.toObject();
        double x = 0, y = 0, w = 0, h = 0;
        if (!length(o, "x", x, 0, MaxLength, true) || !length(o, "y", y, 0, MaxLength, true)
            || !length(o, "w", w, 0, MaxLength, true) || !length(o, "h", h, 0, MaxLength, true)
            || !length(o, "size", item.FontSize, 1, 72, false))
            return false;
        item.Rect = QRectF(x, y, w, h);
        // A missing text reads as an empty one, so an item may be just a frame.
        const QString text = o.value(QLatin1String("text")).toString();
        if (text.size() > MaxText) {
            error = QStringLiteral("a text is longer than %1 characters").arg(MaxText);
            return false;
        }
        // Starts empty because Compile writes to it only on failure; that makes the test below
        // reliable.
        QString exprError;
        item.Text = TReportText::Compile(text, exprError);
        if (!exprError.isEmpty()) {
            error = exprError;
            return false;
        }
        item.Bold = o.value(QLatin1String("bold")).toBool();
        item.WordWrap = o.value(QLatin1String("wrap")).toBool();
        const QString align = o.value(QLatin1String("align")).toString().toLower();
        // The words may come in any order: "top right" gives right and top. "right" wins over
        // "center", and without a word for a direction the item is left-aligned and centred
        // vertically.
        int a = align.contains(QLatin1String("right")) ? Qt::AlignRight
            : align.contains(QLatin1String("center"))  ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
        a |= align.contains(QLatin1String("top"))     ? Qt::AlignTop
            : align.contains(QLatin1String("bottom")) ? Qt::AlignBottom
                                                      : Qt::AlignVCenter;
        item.Align = a;
        const QString frame = o.value(QLatin1String("frame")).toString().toLower();
        // Tested before the letters, because "all" read as letters would give only the left side.
        // "lt" gives left and top.
        if (frame == QLatin1String("all")) {
            item.Frame = FrameAll;
        } else {
            item.Frame = (frame.contains(u'l') ? FrameLeft : 0) | (frame.contains(u't') ? FrameTop : 0)
                | (frame.contains(u'r') ? FrameRight : 0) | (frame.contains(u'b') ? FrameBottom : 0);
        }
        return true;
    }

    // Reads the height and items of one part of a band. pageHeight is the space between the
    // margins; a taller part could not fit on a page.
    bool section(const QJsonValue &v, TReportSection &s, double pageHeight)
    {
        if (v.isUndefined())
            return true; // an absent header or footer
        if (!v.isObject()) {
            error = QStringLiteral("a band part must be an object");
            return false;
        }
        const QJsonObject o = v.toObject();
        if (!length(o, "height", s.Height, 0, pageHeight, true))
            return false;
        const QJsonArray items = o.value(QLatin1String("items")).toArray();
        if (items.size() > MaxItems) {
            error = QStringLiteral("more than %1 items in a band").arg(MaxItems);
            return false;
        }
        for (const QJsonValue &i : items) {
            TReportItem it;
            // Item positions are checked against MaxLength only, not against the height of the
            // section.
            if (!item(i, it))
                return false;
            s.Items.push_back(std::move(it));
        }
        return true;
    }

    // Reads one band of kind "title", "pageFooter" or "list"; another kind is an error, so a
    // misspelt band does not vanish silently.
    bool band(const QJsonValue &v, TReportBand &b, double pageHeight)
    {
        if (!v.isObject()) {
            error = QStringLiteral("a band must be an object");
            return false;
        }
        const QJsonObject o = v.toObject();
        const QString kind = o.value(QLatin1String("kind")).toString();
        b.Name = o.value(QLatin1String("name")).toString().left(100);
        if (kind == QLatin1String("title") || kind == QLatin1String("pageFooter")) {
            b.Kind = kind == QLatin1String("title") ? TReportBandKind::Title : TReportBandKind::PageFooter;
            // These kinds have a single part, so height and items stand in the band object itself,
            // not under "body".
            return section(o, b.Body, pageHeight);
        }
        if (kind != QLatin1String("list")) {
            error = QStringLiteral("unknown band kind \"%1\"").arg(kind.left(40));
            return false;
        }
        b.Kind = TReportBandKind::List;
        // Stored as UTF-8 bytes, the form in which the expression parser keeps data set names.
        b.DataSet = o.value(QLatin1String("dataset")).toString().left(100).toUtf8();
        if (b.DataSet.isEmpty()) {
            error = QStringLiteral("a list band needs a \"dataset\"");
            return false;
        }
        return section(o.value(QLatin1String("header")), b.Header, pageHeight)
            && section(o.value(QLatin1String("body")), b.Body, pageHeight)
            && section(o.value(QLatin1String("footer")), b.Footer, pageHeight);
    }

    // Reads the whole template. The order matters: the page size limits the margins, and both give
    // the height that the bands are checked against.
    bool design(const QJsonObject &root, TReportDesign &d)
    {
        if (root.value(QLatin1String("format")).toString() != QLatin1String(Format)) {
            error = QStringLiteral("not a report template (\"format\" is not \"%1\")").arg(QLatin1String(Format));
            return false;
        }
        // A missing version reads as 0 and is refused too.
        if (root.value(QLatin1String("version")).toInt() != 1) {
            error = QStringLiteral("unknown template version");
            return false;
        }
        d.Name = root.value(QLatin1String("name")).toString().left(100);
        const QJsonObject page = root.value(QLatin1String("page")).toObject();
        // A4 in millimetres, for a template that gives no page size.
        double w = 210, h = 297;
        if (!length(page, "width", w, 50, MaxLength, false) || !length(page, "height", h, 50, MaxLength, false))
            return false;
        d.PageSize = QSizeF(w, h);
        const QJsonValue margins = page.value(QLatin1String("margins"));
        if (!margins.isUndefined()) {
            const QJsonArray m = margins.toArray();
            double v[4] = {};
            for (int i = 0; i < 4; ++i) {
                // The order is left, top, right, bottom. Each may take up to a third of the
                // shorter side, 70 mm on A4, so top and bottom together leave at least a third of
                // the height. The count is tested first, before an element is read.
                if (m.size() != 4 || !m[i].isDouble() || m[i].toDouble() < 0 || m[i].toDouble() > std::min(w, h) / 3) {
                    error = QStringLiteral("\"margins\" must be four numbers within the page");
                    return false;
                }
                v[i] = m[i].toDouble();
            }
            d.Margins = QMarginsF(v[0], v[1], v[2], v[3]);
        }
        const QJsonObject vars = root.value(QLatin1String("variables")).toObject();
        if (vars.size() > MaxVariables) {
            error = QStringLiteral("more than %1 variables").arg(MaxVariables);
            return false;
        }
        for (auto it = vars.begin(); it != vars.end(); ++it) {
            if (!it.value().isString() || it.value().toString().size() > MaxText) {
                error = QStringLiteral("variable \"%1\" must be a text").arg(it.key().left(40));
                return false;
            }
            // The text is stored as written, without compiling it. QJsonObject iterates by key, so
            // the variables arrive sorted by name, not in file order.
            d.Variables.emplace_back(it.key(), it.value().toString());
        }
        const QJsonArray bands = root.value(QLatin1String("bands")).toArray();
        // A missing "bands", or one that is no array, reads as empty and is refused here.
        if (bands.isEmpty() || bands.size() > MaxBands) {
            error = QStringLiteral("a template has 1 to %1 bands").arg(MaxBands);
            return false;
        }
        const double usable = h - d.Margins.top() - d.Margins.bottom();
        double footers = 0;
        for (const QJsonValue &v : bands) {
            TReportBand b;
            if (!band(v, b, usable))
                return false;
            // The heights of the page footers are added up. With 10 mm margins on A4, usable is
            // 277, so together they must stay below 272.
            if (b.Kind == TReportBandKind::PageFooter)
                footers += b.Body.Height;
            d.Bands.push_back(std::move(b));
        }
        // Page footers that leave no room would never let a row fit.
        if (footers >= usable - 5) {
            error = QStringLiteral("the page footers leave no room on the page");
            return false;
        }
        return true;
    }
};

// Writes an item in the form Reader::item accepts. Bold and wrap are left out when false, since
// the reader takes absence as false.
QJsonObject itemJson(const TReportItem &i)
{
    QJsonObject o;
    o[QLatin1String("x")] = i.Rect.x();
    o[QLatin1String("y")] = i.Rect.y();
    o[QLatin1String("w")] = i.Rect.width();
    o[QLatin1String("h")] = i.Rect.height();
    o[QLatin1String("text")] = i.Text.Source();
    o[QLatin1String("size")] = i.FontSize;
    if (i.Bold)
        o[QLatin1String("bold")] = true;
    if (i.WordWrap)
        o[QLatin1String("wrap")] = true;
    QString align = (i.Align & Qt::AlignRight) ? QStringLiteral("right")
        : (i.Align & Qt::AlignHCenter)         ? QStringLiteral("center")
                                               : QStringLiteral("left");
    // Vertical centring is not written because the reader assumes it when neither word is present.
    if (i.Align & Qt::AlignTop)
        align += QLatin1String(" top");
    else if (i.Align & Qt::AlignBottom)
        align += QLatin1String(" bottom");
    o[QLatin1String("align")] = align;
    if (i.Frame == FrameAll) {
        o[QLatin1String("frame")] = QStringLiteral("all");
    } else if (i.Frame) {
        QString f;
        if (i.Frame & FrameLeft)
            f += u'l';
        if (i.Frame & FrameTop)
            f += u't';
        if (i.Frame & FrameRight)
            f += u'r';
        if (i.Frame & FrameBottom)
            f += u'b';
        o[QLatin1String("frame")] = f;
    }
    return o;
}

// Adds height and items to the object passed in. Title and page footer bands pass their own
// object, so the keys land beside name and kind; the parts of a list start from an empty one and
// are nested.
QJsonObject sectionJson(const TReportSection &s, QJsonObject o = {})
{
    o[QLatin1String("height")] = s.Height;
    QJsonArray items;
    for (const TReportItem &i : s.Items)
        items.append(itemJson(i));
    o[QLatin1String("items")] = items;
    return o;
}

} // namespace

// The cheap size check comes before parsing and the depth check before Reader. The result is built
// in a local design and moved out only on success.
bool ParseReportTemplate(const QByteArray &Json, TReportDesign &Design, QString &Error)
{
    if (Json.size() > MaxTemplateBytes) {
        Error = QStringLiteral("larger than %1 bytes").arg(MaxTemplateBytes);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(Json, &parseError);
    if (doc.isNull() || !doc.isObject()) {
        Error = parseError.error != QJsonParseError::NoError
            ? QStringLiteral("%1 at byte %2").arg(parseError.errorString()).arg(parseError.offset)
            : QStringLiteral("not a JSON object");
        return false;
    }
    if (depthOf(doc.object(), 0) > MaxDepth) {
        Error = QStringLiteral("nested deeper than %1 levels").arg(MaxDepth);
        return false;
    }
    Reader r;
    TReportDesign d;
    if (!r.design(doc.object(), d)) {
        Error = r.error;
        return false;
    }
    Design = std::move(d);
    return true;
}

bool ReadReportTemplate(const QString &FileName, TReportDesign &Design, QString &Error)
{
    QFile f(FileName);
    if (!f.exists()) {
        Error = QStringLiteral("%1 does not exist").arg(FileName);
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("%1: %2").arg(FileName, f.errorString());
        return false;
    }
    // Read one byte more than allowed to tell a file at the limit from a larger one.
    const QByteArray data = f.read(MaxTemplateBytes + 1);
    if (!ParseReportTemplate(data, Design, Error)) {
        Error = QStringLiteral("%1: %2").arg(FileName, Error);
        return false;
    }
    return true;
}

// Builds the JSON text of a design. Cell texts are written from their stored source, not from the
// compiled segments.
QByteArray WriteReportTemplate(const TReportDesign &Design)
{
    QJsonObject root;
    root[QLatin1String("format")] = QLatin1String(Format);
    root[QLatin1String("version")] = 1;
    root[QLatin1String("name")] = Design.Name;
    QJsonObject page;
    page[QLatin1String("width")] = Design.PageSize.width();
    page[QLatin1String("height")] = Design.PageSize.height();
    page[QLatin1String("margins")] =
        QJsonArray{Design.Margins.left(), Design.Margins.top(), Design.Margins.right(), Design.Margins.bottom()};
    root[QLatin1String("page")] = page;
    QJsonObject vars;
    for (const auto &[name, text] : Design.Variables)
        vars[name] = text;
    root[QLatin1String("variables")] = vars;
    QJsonArray bands;
    for (const TReportBand &b : Design.Bands) {
        QJsonObject o;
        o[QLatin1String("name")] = b.Name;
        switch (b.Kind) {
        case TReportBandKind::Title:
            o[QLatin1String("kind")] = QStringLiteral("title");
            o = sectionJson(b.Body, o);
            break;
        case TReportBandKind::PageFooter:
            o[QLatin1String("kind")] = QStringLiteral("pageFooter");
            o = sectionJson(b.Body, o);
            break;
        case TReportBandKind::List:
            o[QLatin1String("kind")] = QStringLiteral("list");
            o[QLatin1String("dataset")] = QString::fromUtf8(b.DataSet);
            // An empty header or footer is left out, and the reader then keeps the default
            // section. The body is written even if it is empty.
            if (!b.Header.IsEmpty())
                o[QLatin1String("header")] = sectionJson(b.Header);
            o[QLatin1String("body")] = sectionJson(b.Body);
            if (!b.Footer.IsEmpty())
                o[QLatin1String("footer")] = sectionJson(b.Footer);
            break;
        }
        bands.append(o);
    }
    root[QLatin1String("bands")] = bands;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
