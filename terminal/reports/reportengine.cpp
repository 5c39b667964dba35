#include "terminal/reports/reportengine.h"

#include "public/gbktext.h"
#include "public/memtable.h"
#include "public/tools.h"
#include "terminal/reports/reporttemplate.h"

#include <QHash>

#include <algorithm>

// Evaluation state of one preparation: the links, the variables, the list being printed and
// the page numbers.
class TReportEngine::Context final : public TReportEvalContext
{
public:
    Context(const std::vector<TReportLink> &links, const std::map<QString, TReportValue> &variables)
        : m_links(links), m_variables(variables)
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
        // The footer's own row position is put back afterwards.
        const int keep = list->RecNo();
        double total = 0;
        for (list->First(); !list->Eof(); list->Next())
            total += EvaluateNode(Node, *this).toNumber();
        list->SetRecNo(keep);
        return total;
    }

    TMemTable *list = nullptr;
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
};

namespace {

// Lays sections out top to bottom, opening a page where the next one does not fit.
class Layout
{
public:
    Layout(TReportDocument &doc, const TReportDesign &design, double footerHeight)
        : m_doc(doc), m_left(design.Margins.left()), m_top(design.Margins.top()),
          m_bottom(design.PageSize.height() - design.Margins.bottom() - footerHeight)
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

    void place(const TReportSection &section, TReportRowKind kind, const QString &band, const TReportEvalContext &ctx)
    {
        m_doc.Pages.back().Rows.push_back(evaluate(section, kind, band, m_left, m_y, ctx));
        m_y += section.Height;
    }

    static TReportRow evaluate(const TReportSection &section, TReportRowKind kind, const QString &band, double left,
                               double top, const TReportEvalContext &ctx)
    {
        TReportRow row;
        row.Kind = kind;
        row.Band = band;
        row.Top = top;
        row.Height = section.Height;
        row.Cells.reserve(section.Items.size());
        for (const TReportItem &item : section.Items) {
            TReportCell c;
            c.Rect = item.Rect.translated(left, top);
            c.Text = item.Text.Evaluate(ctx);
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

TReportEngine::TReportEngine()
    : m_design(BuiltInReportDesign())
{
}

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

    for (const TReportBand &band : m_design.Bands) {
        if (band.Kind == TReportBandKind::Title) {
            place(band.Body, TReportRowKind::Title, band);
            continue;
        }
        if (band.Kind != TReportBandKind::List)
            continue;
        TMemTable *table = ctx.table(band.DataSet);
        if (!table)
            continue;  // not supplied by this report: the band prints nothing
        ctx.list = table;
        ctx.line = 0;
        // The header goes with the first row: never alone at the bottom of a page.
        const double firstRow = band.Header.Height + (table->RecordCount() > 0 ? band.Body.Height : band.Footer.Height);
        if (!layout.fits(firstRow) && !layout.pageIsEmpty())
            layout.newPage();
        place(band.Header, TReportRowKind::Header, band);
        for (table->First(); !table->Eof(); table->Next()) {
            ++ctx.line;
            if (!band.Body.IsEmpty() && !layout.fits(band.Body.Height) && !layout.pageIsEmpty()) {
                layout.newPage();
                place(band.Header, TReportRowKind::Header, band);
            }
            place(band.Body, TReportRowKind::Data, band);
        }
        table->SetRecNo(table->RecordCount() - 1);
        place(band.Footer, TReportRowKind::Footer, band);
        ctx.list = nullptr;
        table->First();
    }

    // Page footers know the page count only now.
    ctx.totalPages = doc.PageCount();
    for (int p = 0; p < doc.PageCount(); ++p) {
        ctx.page = p + 1;
        double y = m_design.PageSize.height() - m_design.Margins.bottom() - footerHeight;
        for (const TReportBand &band : m_design.Bands) {
            if (band.Kind != TReportBandKind::PageFooter || band.Body.IsEmpty())
                continue;
            doc.Pages[size_t(p)].Rows.push_back(
                Layout::evaluate(band.Body, TReportRowKind::PageFooter, band.Name, m_design.Margins.left(), y, ctx));
            y += band.Body.Height;
        }
    }
    return doc;
}
