#pragma once

#include "public/publishedobject.h"
#include "public/tickrec.h"

#include <QRecursiveMutex>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;
class TCollectionEx;
class TMemTable;

// A record: a set of published fields (see publishedobject.h) that can copy itself to another
// record by field name and encode/decode itself with the binary record encoding.
// Declare a record by deriving from TCollectionItemEx (file and list records) or
// TCollectionDBItem (broker records that go to report data sets), add VLM_DECLARE_FIELDS and
// define its field table with VLM_DEFINE_FIELDS in the .cpp.
//
// A record belongs to at most one list. Copying a record (copy constructor or Assign) gives
// a free-standing copy: keep copies, not pointers into a list, across anything that may pump
// events.
class TCollectionItemEx : public TPublishedObject
{
public:
    TCollectionItemEx() = default;
    TCollectionItemEx(const TCollectionItemEx &other);
    TCollectionItemEx &operator=(const TCollectionItemEx &other);
    ~TCollectionItemEx() override;

    // The owning list (nullptr when free-standing) and this record's index in it (-1 then).
    TCollectionEx *Collection() const { return m_collection; }
    int Index() const;

    // Copies every published integer, enumeration, float and string field into Dest under the
    // same name. Throws EPropertyError when Dest lacks one of them.
    virtual void AssignTo(TPublishedObject &Dest) const;
    // Source.AssignTo(*this).
    void Assign(const TCollectionItemEx &Source);

    // Decodes this record from Len bytes; Used := bytes taken. False at once for Len 0, and
    // on bad data.
    virtual bool ReadObjectFromBuf(const char *Buf, qsizetype Len, qsizetype &Used);
    // Encodes this record into Buf; False when it does not fit into MaxLen bytes.
    virtual bool WriteObjectToBuf(char *Buf, qsizetype MaxLen, qsizetype &Len) const;

    // Conveniences: the encoding as bytes; decoding from bytes.
    QByteArray Encode() const;
    bool Decode(const QByteArray &data, qsizetype *used = nullptr);

private:
    friend class TCollectionEx;
    TCollectionEx *m_collection = nullptr;
};

class TField;

// Where the published fields of one record class go in one open data set: each found by name
// once, so that a list of ten thousand records does not look up every name ten thousand times.
// Valid while the data set stays open with the same fields.
class TDataSetBinding final
{
public:
    TDataSetBinding(const TRecordFields *Fields, TMemTable *DataSet);
    const TRecordFields *Fields() const { return m_fields; }
    TMemTable *DataSet() const { return m_dataSet; }
    // The data-set field of published field i; nullptr when the data set has none of its name.
    TField *Target(int i) const { return m_targets[size_t(i)]; }

private:
    const TRecordFields *m_fields;
    TMemTable *m_dataSet;
    std::vector<TField *> m_targets;
};

// A broker record: also writes itself into the pending row of a report data set.
class TCollectionDBItem : public TCollectionItemEx
{
public:
    // Writes every published field whose name (case-insensitive) is a writable field of the
    // data set. False when DataSet is nullptr, closed or in browse state, or when the record
    // publishes no fields.
    bool WriteToDataSet(TMemTable *DataSet) const;
    // The same through fields already found; a binding made for another record class is
    // made anew for this one.
    bool WriteToDataSet(const TDataSetBinding &Binding) const;
};

// A list of records of one item class, which it owns.
//
//     class TCustBills final : public TCollectionOf<TCustBillItem> { ... };   // typed access
//     TCollectionEx list(ItemClass<TResItem>());                               // untyped
//
// The lock is re-entrant. ReadFromBuf, WriteToBuf and SaveToDataSet take it for their whole
// run; descendants take it (Lock/Unlock or QMutexLocker on Mutex()) around their own changes,
// searches and tick processing. The file operations do not lock.
class TCollectionEx
{
public:
    using TItemFactory = std::unique_ptr<TCollectionItemEx> (*)();

    explicit TCollectionEx(TItemFactory itemClass);
    virtual ~TCollectionEx();
    Q_DISABLE_COPY_MOVE(TCollectionEx)

    QString FileName;             // used by LoadFromFile and SaveToFile
    bool ReceiveAllTicks = false; // wants ticks whose price did not change

    void Lock() const { m_lock.lock(); }
    void Unlock() const { m_lock.unlock(); }
    QRecursiveMutex &Mutex() const { return m_lock; }

    int Count() const { return int(m_items.size()); }
    // nullptr when Index is out of range. Inline: every lookup of every list on the tick path
    // goes through it.
    TCollectionItemEx *Items(int Index) const
    {
        return Index >= 0 && size_t(Index) < m_items.size() ? m_items[size_t(Index)].get() : nullptr;
    }
    int IndexOf(const TCollectionItemEx *Item) const;
    // A new record of the item class at the end / at Index.
    TCollectionItemEx *Add();
    TCollectionItemEx *Insert(int Index);
    // Takes ownership of an existing record (which must be free-standing).
    TCollectionItemEx *Append(std::unique_ptr<TCollectionItemEx> Item);
    TCollectionItemEx *InsertItem(int Index, std::unique_ptr<TCollectionItemEx> Item);
    std::unique_ptr<TCollectionItemEx> Extract(int Index);
    void Delete(int Index);
    void Move(int From, int To);
    void Clear();

    // Counts the changes that indexes built over the list must see: records added, removed or
    // moved, and records assigned to while in the list. A record whose key field is written
    // directly while it is in the list is announced with Changed().
    quint64 Generation() const { return m_generation; }
    void Changed() { ++m_generation; }

    // The list's class name as the log shows it.
    virtual QByteArray ClassName() const;

    // Appends the records of FileName when it exists (no clearing, no lock).
    virtual void LoadFromFile();
    // Appends the records of the whole stream; False when it stopped at a bad record.
    virtual bool LoadFromStream(QIODevice *Stream);
    // Writes all records to FileName (temporary file renamed over the old one); throws
    // EFileError when the file cannot be written.
    virtual void SaveToFile();
    // Decodes Len bytes of back-to-back records. ClearFirst empties the list first; InsertFirst
    // puts each record at the front (so one buffer ends up reversed before the older records).
    // A record that fails to decode is removed again; the ones before it stay, result False.
    virtual bool ReadFromBuf(const char *Buf, qsizetype Len, bool ClearFirst, bool InsertFirst);
    // Encodes all records back to back; on a record that does not fit: False, Len := the bytes
    // of the records that fit, one log line.
    virtual bool WriteToBuf(char *Buf, qsizetype MaxLen, qsizetype &Len);
    // The tick hook; nothing in the base.
    virtual void ApplyTick(const TTickRec &Tick, bool &Changed);
    // The tick hook for a caller that already holds this list's lock (the tick store during a
    // price message): a list whose ApplyTick takes its lock for every tick does without it here.
    // StorePosition is the position of the tick's symbol in the store, which never changes while
    // the store lives: a list may key what it found for a tick by it.
    virtual void ApplyHeldTick(const TTickRec &Tick, int StorePosition, bool &Changed)
    {
        Q_UNUSED(StorePosition)
        ApplyTick(Tick, Changed);
    }

protected:
    std::vector<std::unique_ptr<TCollectionItemEx>> &items() { return m_items; }

private:
    TItemFactory m_itemClass;
    std::vector<std::unique_ptr<TCollectionItemEx>> m_items;
    mutable QRecursiveMutex m_lock;
    quint64 m_generation = 0;
};

// A list of broker records that can also fill a report data set.
class TCollectionDBEx : public TCollectionEx
{
public:
    explicit TCollectionDBEx(TItemFactory itemClass);

    // Under the lock: for every record append a row, write the record into it, post it.
    // False (row left pending) when a record cannot be written.
    virtual bool SaveToDataSet(TMemTable *DataSet);
};

// The factory of an item class.
template <class TItem> TCollectionEx::TItemFactory ItemClass()
{
    return []() -> std::unique_ptr<TCollectionItemEx> { return std::make_unique<TItem>(); };
}

// A list with typed access to its records:
//
//     class TMails final : public TCollectionOf<TMailItem> {};
//     class TUpdateItems final : public TCollectionOf<TUpdateItem, TCollectionEx> {};
//     TMailItem *m = mails.Add(); m->subject = "..."; mails.Items(0)->FId;
template <class TItem, class TBase = TCollectionDBEx> class TCollectionOf : public TBase
{
public:
    TCollectionOf() : TBase(ItemClass<TItem>()) {}

    TItem *Items(int Index) const { return static_cast<TItem *>(TBase::Items(Index)); }
    TItem *Add() { return static_cast<TItem *>(TBase::Add()); }
    TItem *Insert(int Index) { return static_cast<TItem *>(TBase::Insert(Index)); }
};
