#include "terminal/reports/reportengine.h"

#include "public/gbktext.h"
#include "public/log.h"
#include "public/memtable.h"
#include "public/tools.h"
#include "terminal/reports/reporttemplate.h"

#include <QHash>

#include <algorithm>
#include <unordered_map>

// Evaluation state of one preparation: the links, the variables, the list being printed and
// the page numbers.
class TReportEngine::Context final : public TReportEvalContext
{
public:
    Context(const std::vector<TReportLink> &links, const std::map<QString, TReportValue> &variables)
        : m_links(links)
        , m_variables(variables)
    {
    }

    TMemTable *table(const QByteArray &name) const
    {
        for (const TReportLink &l : m_links) {
            if (l.DataSet && l.UserName.compare(name, Qt::CaseInsensitive) == 0)
                return l.DataSet->Active() ? l.DataSet : nullptr;
        }
        return nullptr;
    }

    bool Field(const QByteArray &DataSet, const QByteArray &FieldName, TReportValue &Value) const override
    {
        // Every cell of every row asks again: resolve a name pair once.
        QByteArray key;
        key.reserve(DataSet.size() + FieldName.size() + 1);
        key.append(DataSet).append('\0').append(FieldName);
        auto it = m_resolved.constFind(key);
        if (it == m_resolved.constEnd()) {
            TMemTable *t = table(DataSet);
            it = m_resolved.insert(key, {t, t ? t->FindField(FieldName) : nullptr});
        }
        TMemTable *t = it->first;
        const TField *f = it->second;
        if (!t || !f || t->Eof())
            return false;
        if (f->IsNull()) {
            Value = {};
            return true;
        }
        switch (f->DataType()) {
        case TFieldType::Integer:
        case TFieldType::LargeInt:
        case TFieldType::Boolean: Value = TReportValue::number(double(f->AsLargeInt()), true); break;
        case TFieldType::Float: Value = TReportValue::number(f->AsFloat()); break;
        case TFieldType::DateTime: Value = TReportValue::date(f->AsDateTime()); break;
        case TFieldType::String: Value = TReportValue::text(text(f->AsString())); break;
        }
        return true;
    }

    bool Variable(const QString &Name, TReportValue &Value) const override
    {
        const QString key = Name.toLower();
        if (key == QLatin1String("page")) {
            Value = TReportValue::number(page, true);
            return true;
        }
        if (key == QLatin1String("totalpages")) {
            Value = TReportValue::number(totalPages, true);
            return true;
        }
        if (key == QLatin1String("line")) {
            Value = TReportValue::number(line, true);
            return true;
        }
        const auto it = m_variables.find(key);
        if (it == m_variables.end())
            return false;
        Value = it->second;
        return true;
    }

    double Sum(const TReportExprNode &Node) const override
    {
        if (!list)
            return 0;
        // A sum covers all rows of the list, whichever row asks: one pass per sum and list, so a
        // sum in a body row or a sum of sums stays linear in the rows.
        const auto cached = m_sums.find(&Node);
        if (cached != m_sums.end())
            return cached->second;
        // The asking row's position is put back afterwards.
        const int keep = list->RecNo();
        double total = 0;
        for (list->First(); !list->Eof() && !refused(); list->Next()) {
            ++work;
            total += EvaluateNode(Node, *this).toNumber();
        }
        list->SetRecNo(keep);
        m_sums.emplace(&Node, total);
        return total;
    }

    double RunningSum(const TReportExprNode &Node) const override
    {
        if (!list || list->Eof())
            return 0;
        // Rows are printed in order: each row adds its own value to the previous row's total.
        // Asked out of order, the total is counted again from the first row.
        const int row = list->RecNo();
        Running &r = m_running[&Node];
        if (r.row != row - 1 && r.row != row) {
            r = {};
            for (list->First(); !list->Eof() && list->RecNo() < row && !refused(); list->Next()) {
                ++work;
                r.total += EvaluateNode(Node, *this).toNumber();
            }
            list->SetRecNo(row);
            r.row = row - 1;
        }
        if (r.row == row - 1) {
            ++work;
            r.total += EvaluateNode(Node, *this).toNumber();
            r.row = row;
        }
        return r.total;
    }

    // The list being printed; its sums are worked out anew.
    void SetList(TMemTable *Table)
    {
        list = Table;
        m_sums.clear();
        m_running.clear();
    }

    bool refused() const { return work > limits.Work || cells > limits.Cells; }

    TReportEngine::TLimits limits;
    TMemTable *list = nullptr;
    mutable qint64 work = 0;
    qint64 cells = 0;
    int page = 1;
    int totalPages = 1;
    int line = 0;

private:
    // Most texts of a statement are ASCII (ids, symbols, numbers): those skip the GBK decoder.
    static QString text(const QByteArray &bytes)
    {
        for (const char c : bytes) {
            if (quint8(c) >= 0x80)
                return FromGbk(bytes);
        }
        return QString::fromLatin1(bytes);
    }

    const std::vector<TReportLink> &m_links;
    const std::map<QString, TReportValue> &m_variables;
    mutable QHash<QByteArray, std::pair<TMemTable *, const TField *>> m_resolved;
    mutable std::unordered_map<const TReportExprNode *, double> m_sums;
    struct Running
    {
        int row = -1; // the last row counted in
        double total = 0;
    };
    mutable std::unordered_map<const TReportExprNode *, Running> m_running;
};

namespace {

// Lays sections out top to bottom, opening a page where the next one does not fit.
class Layout
{
public:
    Layout(TReportDocument &doc, const TReportDesign &design, double footerHeight)
        : m_doc(doc)
        , m_left(design.Margins.left())
        , m_top(design.Margins.top())
        , m_bottom(design.PageSize.height() - design.Margins.bottom() - footerHeight)
    {
        newPage();
    }

    bool fits(double height) const { return m_y + height <= m_bottom + 1e-6; }
    bool pageIsEmpty() const { return m_y <= m_top + 1e-6; }
    void newPage()
    {
        m_doc.Pages.emplace_back();
        m_y = m_top;
    }

    template <class Context>
    void place(const TReportSection &section, TReportRowKind kind, const QString &band, Context &ctx)
    {
        m_doc.Pages.back().Rows.push_back(evaluate(section, kind, band, m_left, m_y, ctx));
        m_y += section.Height;
    }

    // A line of its own across the page: the notice of a list that could not be fetched.
    void placeNotice(const QString &text, double width)
    {
        constexpr double height = 6;
        if (!fits(height) && !pageIsEmpty())
            newPage();
        TReportRow row;
        row.Kind = TReportRowKind::Title;
        row.Top = m_y;
        row.Height = height;
        TReportCell c;
        c.Rect = QRectF(m_left, m_y, width, height);
        c.Text = text;
        c.Bold = true;
        c.Align = 0x0001 | 0x0080;
        row.Cells.push_back(std::move(c));
        m_doc.Pages.back().Rows.push_back(std::move(row));
        m_y += height;
    }

    // The row of a section at Top. The rows of a list keep only the cells that draw something
    // (a text or a frame), so the document grows with what is printed, not with the template.
    template <class Context>
    static TReportRow evaluate(const TReportSection &section, TReportRowKind kind, const QString &band, double left,
                               double top, Context &ctx)
    {
        TReportRow row;
        row.Kind = kind;
        row.Band = band;
        row.Top = top;
        row.Height = section.Height;
        const bool listRow = kind == TReportRowKind::Data || kind == TReportRowKind::Footer;
        if (!listRow)
            row.Cells.reserve(section.Items.size());
        for (const TReportItem &item : section.Items) {
            if (ctx.refused())
                break;
            ++ctx.work;
            QString text = item.Text.Evaluate(ctx);
            if (listRow && text.isEmpty() && item.Frame == 0)
                continue;
            ++ctx.cells;
            TReportCell c;
            c.Rect = item.Rect.translated(left, top);
            c.Text = std::move(text);
            c.FontSize = item.FontSize;
            c.Bold = item.Bold;
            c.Align = item.Align;
            c.WordWrap = item.WordWrap;
            c.Frame = item.Frame;
            row.Cells.push_back(std::move(c));
        }
        return row;
    }

private:
    TReportDocument &m_doc;
    double m_left, m_top, m_bottom;
    double m_y = 0;
};

} // namespace

TReportEngine::TReportEngine() : m_design(BuiltInReportDesign()) {}

bool TReportEngine::LoadFromFile(const QString &FileName, QString &Error)
{
    TReportDesign design;
    if (!ReadReportTemplate(FileName, design, Error))
        return false;
    m_design = std::move(design);
    return true;
}

void TReportEngine::SetVariable(const QString &Name, const TReportValue &Value)
{
    m_variables[Name.toLower()] = Value;
}

TReportDocument TReportEngine::Prepare()
{
    std::map<QString, TReportValue> variables;
    for (const auto &[name, text] : m_design.Variables)
        variables[name.toLower()] = TReportValue::text(text);
    for (const auto &[name, value] : m_variables)
        variables[name] = value;
    if (!variables.count(QStringLiteral("now")))
        variables[QStringLiteral("now")] = TReportValue::date(NowDateTime());

    Context ctx(m_links, variables);
    ctx.limits = m_limits;
    for (const TReportLink &l : m_links) {
        if (l.DataSet && l.DataSet->Active()) {
            l.DataSet->Post();
            l.DataSet->First();
        }
    }

    double footerHeight = 0;
    for (const TReportBand &b : m_design.Bands) {
        if (b.Kind == TReportBandKind::PageFooter)
            footerHeight += b.Body.Height;
    }

    TReportDocument doc;
    doc.PageSize = m_design.PageSize;
    Layout layout(doc, m_design, footerHeight);
    auto place = [&](const TReportSection &s, TReportRowKind kind, const TReportBand &band) {
        if (s.IsEmpty())
            return;
        if (!layout.fits(s.Height) && !layout.pageIsEmpty())
            layout.newPage();
        layout.place(s, kind, band.Name, ctx);
    };

    // Lists that could not be fetched are named right under the title, before any list.
    bool noticesPlaced = false;
    auto placeNotices = [&] {
        if (noticesPlaced)
            return;
        noticesPlaced = true;
        const double width = m_design.PageSize.width() - m_design.Margins.left() - m_design.Margins.right();
        for (const TReportLink &l : m_links) {
            if (!l.DataSet && !l.Failure.isEmpty())
                layout.placeNotice(l.Failure, width);
        }
    };
    for (const TReportBand &band : m_design.Bands) {
        if (band.Kind == TReportBandKind::Title) {
            place(band.Body, TReportRowKind::Title, band);
            continue;
        }
        if (band.Kind != TReportBandKind::List)
            continue;
        placeNotices();
        TMemTable *table = ctx.table(band.DataSet);
        if (!table)
            continue; // not supplied by this report: the band prints nothing
        ctx.SetList(table);
        ctx.line = 0;
        // The header goes with the first row: never alone at the bottom of a page.
        const double firstRow = band.Header.Height + (table->RecordCount() > 0 ? band.Body.Height : band.Footer.Height);
        if (!layout.fits(firstRow) && !layout.pageIsEmpty())
            layout.newPage();
        place(band.Header, TReportRowKind::Header, band);
        for (table->First(); !table->Eof() && !ctx.refused(); table->Next()) {
            ++ctx.line;
            if (!band.Body.IsEmpty() && !layout.fits(band.Body.Height) && !layout.pageIsEmpty()) {
                layout.newPage();
                place(band.Header, TReportRowKind::Header, band);
            }
            place(band.Body, TReportRowKind::Data, band);
        }
        table->SetRecNo(table->RecordCount() - 1);
        place(band.Footer, TReportRowKind::Footer, band);
        ctx.SetList(nullptr);
        table->First();
    }

    placeNotices();

    if (ctx.refused()) {
        // What was laid out so far is dropped: a page that says why stands in for the report.
        TReportDocument refusal;
        refusal.PageSize = m_design.PageSize;
        refusal.Refusal =
            QStringLiteral("the report needs more than %1 cells or %2 evaluations; the layout was stopped")
                .arg(m_limits.Cells)
                .arg(m_limits.Work);
        Log(QStringLiteral("Report %1 not laid out: %2").arg(m_design.Name, refusal.Refusal));
        Layout notice(refusal, m_design, 0);
        notice.placeNotice(QStringLiteral("报表内容过多，无法排版：模板或数据超出了报表的处理上限。"),
                           m_design.PageSize.width() - m_design.Margins.left() - m_design.Margins.right());
        return refusal;
    }

    // Page footers know the page count only now.
    ctx.totalPages = doc.PageCount();
    for (int p = 0; p < doc.PageCount(); ++p) {
        ctx.page = p + 1;
        double y = m_design.PageSize.height() - m_design.Margins.bottom() - footerHeight;
        for (const TReportBand &band : m_design.Bands) {
            if (band.Kind != TReportBandKind::PageFooter || band.Body.IsEmpty() || ctx.refused())
                continue;
            doc.Pages[size_t(p)].Rows.push_back(
                Layout::evaluate(band.Body, TReportRowKind::PageFooter, band.Name, m_design.Margins.left(), y, ctx));
            y += band.Body.Height;
        }
    }
    return doc;
}
