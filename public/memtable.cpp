/*
 * Keeps an in-memory table whose rows are vectors of QVariant, one slot per field, with an invalid
 * QVariant as the empty value. A TField holds no data: it has a table pointer and a column index,
 * reads through TMemTable::cell and writes through store into the pending row. Open builds the
 * fields and the name index; Append or Edit fills the pending row, Post moves it into the rows and
 * Cancel drops it. The state decides which row cell shows, so setters work only between Append or
 * Edit and Post or Cancel.
 */
#include "public/memtable.h"

#include <algorithm>
#include <cmath>

namespace {

// Cuts a GBK string to at most max bytes without splitting a two-byte character.
QByteArray cutGbk(const QByteArray &s, int max)
{
    if (max <= 0 || s.size() <= max)
        return s;
    qsizetype i = 0;
    while (i < s.size()) {
        // A lead byte at the very end counts as one byte. With max 3 and two double-byte
        // characters, i goes from 0 to 2, then 2 + 2 exceeds 3, so 2 bytes are kept.
        const qsizetype step = (quint8(s[i]) >= 0x81 && quint8(s[i]) <= 0xFE && i + 1 < s.size()) ? 2 : 1;
        if (i + step > max)
            break;
        i += step;
    }
    return s.left(i);
}

int toAsciiLower(char c)
{
    // Taken as unsigned so that bytes above 0x7F order the same way whether or not char is signed.
    const auto u = quint8(c);
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}

// Field names are ASCII: compared byte by byte with the letters folded.
int compareFolded(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int x = toAsciiLower(a[i]);
        const int y = toAsciiLower(b[i]);
        if (x != y)
            return x - y;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

// ---- TField

const QByteArray &TField::Name() const
{
    // Field attributes come from the copy made by Open, so a change to FieldDefs shows only after
    // Close and a new Open.
    return m_table->m_openDefs[m_index].Name;
}

TFieldType TField::DataType() const
{
    return m_table->m_openDefs[m_index].DataType;
}

int TField::Size() const
{
    return m_table->m_openDefs[m_index].Size;
}

bool TField::ReadOnly() const
{
    return m_table->m_openDefs[m_index].ReadOnly;
}

void TField::SetReadOnly(bool readOnly)
{
    // Changes the open copy alone; the next Open takes the flag from FieldDefs again.
    m_table->m_openDefs[m_index].ReadOnly = readOnly;
}

bool TField::IsNull() const
{
    return !m_table->cell(m_index).isValid();
}

qint64 TField::AsLargeInt() const
{
    const QVariant &v = m_table->cell(m_index);
    // Rounds in the current floating-point mode, by default to even on ties: 2.5 gives 2 and 3.5
    // gives 4.
    if (v.typeId() == QMetaType::Double)
        return qint64(std::nearbyint(v.toDouble()));
    return v.toLongLong();
}

double TField::AsFloat() const
{
    return m_table->cell(m_index).toDouble();
}

bool TField::AsBoolean() const
{
    const QVariant &v = m_table->cell(m_index);
    // Text is True only when it spells "true" in any case; QVariant's own conversion would also
    // accept other non-empty text.
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().compare("true", Qt::CaseInsensitive) == 0;
    return v.toBool();
}

QByteArray TField::AsString() const
{
    const QVariant &v = m_table->cell(m_index);
    switch (v.typeId()) {
    case QMetaType::QByteArray: return v.toByteArray();
    case QMetaType::Bool: return v.toBool() ? "True" : "False";
    // Fifteen significant digits keep 0.1 as "0.1", without the binary rounding tail that 17
    // digits would show.
    case QMetaType::Double: return QByteArray::number(v.toDouble(), 'g', 15);
    case QMetaType::LongLong: return QByteArray::number(v.toLongLong());
    default: return {};
    }
}

// The single gate for all setters: state and read-only flag are checked here, so the callers only
// convert. The stored type must match the field type, since the readers and SortOn rely on it.
bool TField::store(QVariant value)
{
    TMemTable *t = m_table;
    if ((t->m_state != TDataSetState::Insert && t->m_state != TDataSetState::Edit) || ReadOnly())
        return false;
    t->m_pending[size_t(m_index)] = std::move(value);
    return true;
}

bool TField::SetAsLargeInt(qint64 value)
{
    switch (DataType()) {
    case TFieldType::Integer:
    case TFieldType::LargeInt: return store(QVariant(qlonglong(value)));
    case TFieldType::Float:
    case TFieldType::DateTime: return store(QVariant(double(value)));
    case TFieldType::Boolean: return store(QVariant(value != 0));
    case TFieldType::String: return store(QVariant(cutGbk(QByteArray::number(value), Size())));
    }
    return false;
}

bool TField::SetAsFloat(double value)
{
    switch (DataType()) {
    case TFieldType::Integer:
    case TFieldType::LargeInt:
        // Converting a double outside the 64-bit range is undefined, so the limit sits just below
        // 2^63, about 9.22e18; NaN and infinities are refused too.
        if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
            return false;
        return store(QVariant(qlonglong(std::nearbyint(value))));
    case TFieldType::Float:
    case TFieldType::DateTime: return store(QVariant(value));
    case TFieldType::Boolean: return store(QVariant(value != 0));
    case TFieldType::String: return store(QVariant(cutGbk(QByteArray::number(value, 'g', 15), Size())));
    }
    return false;
}

bool TField::SetAsBoolean(bool value)
{
    switch (DataType()) {
    case TFieldType::Integer:
    case TFieldType::LargeInt: return store(QVariant(qlonglong(value ? 1 : 0)));
    case TFieldType::Float:
    case TFieldType::DateTime: return store(QVariant(value ? 1.0 : 0.0));
    case TFieldType::Boolean: return store(QVariant(value));
    case TFieldType::String: return store(QVariant(cutGbk(value ? "True" : "False", Size())));
    }
    return false;
}

bool TField::SetAsString(const QByteArray &value)
{
    bool ok = false;
    switch (DataType()) {
    case TFieldType::Integer:
    case TFieldType::LargeInt: {
        const qlonglong v = value.trimmed().toLongLong(&ok);
        // ok is tested before store, so "12x", empty text or an overflowing number leaves the
        // pending value as it was.
        return ok && store(QVariant(v));
    }
    case TFieldType::Float:
    case TFieldType::DateTime: {
        const double v = value.trimmed().toDouble(&ok);
        return ok && store(QVariant(v));
    }
    case TFieldType::Boolean: {
        const QByteArray t = value.trimmed();
        if (t.compare("true", Qt::CaseInsensitive) == 0 || t == "1")
            return store(QVariant(true));
        if (t.compare("false", Qt::CaseInsensitive) == 0 || t == "0")
            return store(QVariant(false));
        return false;
    }
    case TFieldType::String: return store(QVariant(cutGbk(value, Size())));
    }
    return false;
}

bool TField::Clear()
{
    return store(QVariant());
}

// ---- TMemTable

TMemTable::TMemTable() = default;
TMemTable::~TMemTable() = default;

void TMemTable::Open()
{
    if (Active())
        return;
    m_fields.clear();
    // Field i, definition i and slot i of a row belong together; the index loop below relies on
    // the same numbering.
    m_openDefs = m_defs;
    m_fieldIndex.clear();
    for (int i = 0; i < m_defs.Count(); ++i)
        m_fields.push_back(std::unique_ptr<TField>(new TField(this, i)));
    for (int i = 0; i < m_defs.Count(); ++i)
        m_fieldIndex.emplace_back(m_defs[i].Name, i);
    // Stable, so that of a name defined twice the first field comes first and stays.
    std::stable_sort(m_fieldIndex.begin(), m_fieldIndex.end(),
                     [](const auto &a, const auto &b) { return compareFolded(a.first, b.first) < 0; });
    // Equal names are adjacent after the sort. "FId", "Symbol", "fid" become FId, fid, Symbol, and
    // the erase leaves FId with index 0; the later field is then reachable only by its number.
    m_fieldIndex.erase(std::unique(m_fieldIndex.begin(), m_fieldIndex.end(),
                                   [](const auto &a, const auto &b) { return compareFolded(a.first, b.first) == 0; }),
                       m_fieldIndex.end());
    m_rows.clear();
    m_pending.clear();
    m_current = 0;
    m_state = TDataSetState::Browse;
}

void TMemTable::Close()
{
    // Destroys the TField objects, so a pointer from Fields or FindField must not be used after
    // Close.
    m_fields.clear();
    m_fieldIndex.clear();
    m_rows.clear();
    m_pending.clear();
    m_current = 0;
    m_state = TDataSetState::Inactive;
}

TField *TMemTable::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        return nullptr;
    return m_fields[size_t(index)].get();
}

TField *TMemTable::FindField(QByteArrayView name) const
{
    // The binary search holds only while it compares with the same folding as the sort in Open.
    const auto it =
        std::lower_bound(m_fieldIndex.begin(), m_fieldIndex.end(), name,
                         [](const auto &entry, QByteArrayView key) { return compareFolded(entry.first, key) < 0; });
    if (it == m_fieldIndex.end() || compareFolded(it->first, name) != 0)
        return nullptr;
    return m_fields[size_t(it->second)].get();
}

void TMemTable::Append()
{
    if (!Active())
        return;
    if (m_state != TDataSetState::Browse)
        Post();
    // Sized to the field count, which lets cell and Value index a row without checking its length.
    // The current row does not move yet, so Cancel returns to it.
    m_pending.assign(m_fields.size(), QVariant());
    m_state = TDataSetState::Insert;
}

bool TMemTable::Edit()
{
    // With a row already pending, nothing is reloaded and the values set so far survive; the
    // result is True. A closed table or a position past the last row gives False.
    if (m_state != TDataSetState::Browse || Eof())
        return m_state == TDataSetState::Edit || m_state == TDataSetState::Insert;
    // Works on a copy, so Cancel needs only to drop it.
    m_pending = m_rows[size_t(m_current)];
    m_state = TDataSetState::Edit;
    return true;
}

void TMemTable::Post()
{
    if (m_state == TDataSetState::Insert) {
        m_rows.push_back(std::move(m_pending));
        m_current = RecordCount() - 1;
    } else if (m_state == TDataSetState::Edit) {
        // Goes to the row m_current names now, so the current row must not be moved between Edit
        // and Post.
        m_rows[size_t(m_current)] = std::move(m_pending);
    } else {
        return;
    }
    m_pending.clear();
    m_state = TDataSetState::Browse;
}

void TMemTable::Cancel()
{
    if (m_state != TDataSetState::Insert && m_state != TDataSetState::Edit)
        return;
    m_pending.clear();
    m_state = TDataSetState::Browse;
}

void TMemTable::SetRecNo(int row)
{
    // RecordCount itself is allowed: it is the Eof position, which Next reaches from the last row
    // and which ends a First/Next loop.
    m_current = std::clamp(row, 0, RecordCount());
}

QVariant TMemTable::Value(int row, int field) const
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount())
        return {};
    // Reads stored rows only; values of a pending row appear here after Post.
    return m_rows[size_t(row)][size_t(field)];
}

bool TMemTable::SortOn(QByteArrayView FieldName)
{
    const TField *field = FindField(FieldName);
    if (!field)
        return false;
    // Comes after the name check, so an unknown field leaves a pending row open. It must precede
    // the sort, because an edited row is written back by its position.
    Post();
    const size_t f = size_t(field->m_index);
    const bool text = field->DataType() == TFieldType::String;
    std::stable_sort(m_rows.begin(), m_rows.end(), [f, text](const auto &a, const auto &b) {
        const QVariant &x = a[f];
        const QVariant &y = b[f];
        // Testing y first makes two empty values equal, as a strict ordering requires. The numbers
        // 5, empty, 2 end as empty, 2, 5.
        if (!y.isValid())
            return false;
        if (!x.isValid())
            return true;
        // Text is ordered by bytes, so "10" comes before "9".
        if (text)
            return x.toByteArray() < y.toByteArray();
        return x.toDouble() < y.toDouble();
    });
    m_current = 0;
    return true;
}

const QVariant &TMemTable::cell(int field) const
{
    // Static because the function returns a reference, which must stay valid when there is no
    // current row.
    static const QVariant null;
    if (m_state == TDataSetState::Insert || m_state == TDataSetState::Edit)
        return m_pending[size_t(field)];
    if (m_current < 0 || m_current >= RecordCount())
        return null;
    return m_rows[size_t(m_current)][size_t(field)];
}
