#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

class TMemTable;

enum class TFieldType { Integer, LargeInt, Float, DateTime, String, Boolean };
enum class TDataSetState { Inactive, Browse, Insert, Edit };

// One field definition of an in-memory table: name, type and, for strings, the largest number
// of bytes kept (0: no limit).
struct TFieldDef
{
    QByteArray Name;
    TFieldType DataType = TFieldType::String;
    int Size = 0;
    bool ReadOnly = false;
};

class TFieldDefs final
{
public:
    void Clear() { m_defs.clear(); }
    void Add(const QByteArray &name, TFieldType type, int size = 0, bool readOnly = false)
    {
        m_defs.push_back({name, type, size, readOnly});
    }
    int Count() const { return int(m_defs.size()); }
    const TFieldDef &operator[](int i) const { return m_defs[size_t(i)]; }
    TFieldDef &operator[](int i) { return m_defs[size_t(i)]; }

private:
    std::vector<TFieldDef> m_defs;
};

// A field of an open table, bound to the table's current row (the pending row while a row is
// being inserted or edited). Setters convert to the field's type and return False, changing
// nothing, when the table is not in insert or edit state, the field is read-only or the value
// does not convert.
class TField final
{
public:
    const QByteArray &Name() const;
    TFieldType DataType() const;
    int Size() const;
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    bool IsNull() const;
    qint64 AsLargeInt() const;
    int AsInteger() const { return int(AsLargeInt()); }
    double AsFloat() const;
    double AsDateTime() const { return AsFloat(); }
    bool AsBoolean() const;
    QByteArray AsString() const;

    bool SetAsLargeInt(qint64 value);
    bool SetAsInteger(int value) { return SetAsLargeInt(value); }
    bool SetAsFloat(double value);
    bool SetAsDateTime(double value) { return SetAsFloat(value); }
    bool SetAsBoolean(bool value);
    bool SetAsString(const QByteArray &value);
    bool Clear();

private:
    friend class TMemTable;
    TField(TMemTable *table, int index) : m_table(table), m_index(index) {}
    bool store(QVariant value);

    TMemTable *m_table;
    int m_index;
};

// A small in-memory table with named, typed fields, for the account reports: define the
// fields, Open, then Append / set fields / Post per row.
//
//     TMemTable t;
//     t.FieldDefs().Add("FId", TFieldType::Integer);
//     t.FieldDefs().Add("Symbol", TFieldType::String, 20);
//     t.Open();
//     t.Append(); t.FindField("symbol")->SetAsString("EURUSD"); t.Post();
//
// Field names are matched without regard to case. Rows are read by moving the current row
// (First/Next/SetRecNo, 0-based) or with Value(row, field).
class TMemTable final
{
public:
    TMemTable();
    ~TMemTable();
    TMemTable(const TMemTable &) = delete;
    TMemTable &operator=(const TMemTable &) = delete;

    // Editable while the table is closed; Open creates the fields from them.
    TFieldDefs &FieldDefs() { return m_defs; }

    void Open();
    void Close(); // drops the rows
    bool Active() const { return m_state != TDataSetState::Inactive; }
    TDataSetState State() const { return m_state; }

    int FieldCount() const { return int(m_fields.size()); }
    TField *Fields(int index) const;
    TField *FindField(QByteArrayView name) const;

    // Starts a new pending row (posting a pending one first), or editing the current row.
    void Append();
    bool Edit();
    // Stores the pending row (appended rows go to the end) and returns to browse state.
    void Post();
    void Cancel();

    int RecordCount() const { return int(m_rows.size()); }
    int RecNo() const { return m_current; }
    void SetRecNo(int row);
    void First() { SetRecNo(0); }
    void Next() { SetRecNo(m_current + 1); }
    bool Eof() const { return m_current >= RecordCount(); }
    QVariant Value(int row, int field) const;
    // Orders the rows by one field, ascending and stable (rows of equal value keep their order;
    // empty values come first). Posts a pending row first. False for an unknown field.
    bool SortOn(QByteArrayView FieldName);

private:
    friend class TField;
    const QVariant &cell(int field) const;

    TFieldDefs m_defs;
    TFieldDefs m_openDefs; // the definitions the open fields were made from
    std::vector<std::unique_ptr<TField>> m_fields;
    // Field names ordered without regard to case, each with its field; of equal names only the
    // first field. Looked up in place: a name is never copied or folded to find it.
    std::vector<std::pair<QByteArray, int>> m_fieldIndex;
    std::vector<std::vector<QVariant>> m_rows;
    std::vector<QVariant> m_pending;
    TDataSetState m_state = TDataSetState::Inactive;
    int m_current = 0;
};
