/*
 * Keeps an ordered list that owns its records and carries them to and from files, byte buffers and
 * report data sets. Records enter through InsertItem and leave through Extract or Clear, which
 * keep the back pointer and the generation in step with the vector. Copying and data-set writes
 * follow each record's published field table, while the byte encoding is left to the serializer.
 * The buffer and data-set methods lock for their whole run; the plain editing methods take no
 * lock, so a caller sharing the list must hold it.
 */
#include "public/collectionex.h"

#include "public/exception.h"
#include "public/log.h"
#include "public/memtable.h"
#include "public/serializer.h"

#include <QFile>
#include <QMutexLocker>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

// ---- TCollectionItemEx

TCollectionItemEx::TCollectionItemEx(const TCollectionItemEx &other) : TPublishedObject(other) {}

TCollectionItemEx &TCollectionItemEx::operator=(const TCollectionItemEx &other)
{
    TPublishedObject::operator=(other); // the owning list stays
    return *this;
}

TCollectionItemEx::~TCollectionItemEx() = default;

// Searches the list from the front on every call, so the cost grows with the record's position.
int TCollectionItemEx::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TCollectionItemEx::AssignTo(TPublishedObject &Dest) const
{
    const TRecordFields *fields = Fields();
    if (!fields)
        return;
    const TRecordFields *destFields = Dest.Fields();
    for (const TRecordField &f : *fields) {
        if (!f.IsOrdinal() && !f.IsFloat() && !f.IsString())
            continue;
        const TRecordField *d = destFields ? destFields->Find(f.Name) : nullptr;
        // Fields are checked one at a time, so those before the missing one have already been
        // copied when this throws.
        if (!d)
            throw EPropertyError(f.Name);
        if (f.IsOrdinal()) {
            d->SetOrdinal(Dest, f.Ordinal(*this));
        } else if (f.IsFloat()) {
            d->SetFloat(Dest, f.Float(*this));
        } else if (f.Kind == TFieldKind::WideString && d->Kind == TFieldKind::WideString) {
            // Only a pair of wide strings is copied directly as QString; every other string field
            // goes through Text and SetText.
            d->Ref<QString>(Dest) = f.Ref<QString>(*this);
        } else {
            d->SetText(Dest, f.Text(*this));
        }
    }
}

void TCollectionItemEx::Assign(const TCollectionItemEx &Source)
{
    if (&Source == this)
        return;
    Source.AssignTo(*this);
    // The receiving record's list is told, not the source's, because a key field that an index
    // relies on may have been overwritten.
    if (m_collection)
        m_collection->Changed();
}

bool TCollectionItemEx::ReadObjectFromBuf(const char *Buf, qsizetype Len, qsizetype &Used)
{
    if (Len == 0)
        return false;
    // The decoder turns every error it meets into a False result itself.
    return TSerializer::ReadRecord(this, Buf, Len, Used);
}

bool TCollectionItemEx::WriteObjectToBuf(char *Buf, qsizetype MaxLen, qsizetype &Len) const
{
    return TSerializer::WriteRecord(this, Buf, MaxLen, Len);
}

QByteArray TCollectionItemEx::Encode() const
{
    return TSerializer::EncodeObject(*this);
}

bool TCollectionItemEx::Decode(const QByteArray &data, qsizetype *used)
{
    qsizetype n = 0;
    // Goes straight to the serializer, so an override of ReadObjectFromBuf is not used here. The
    // count reaches the caller only on success.
    const bool ok = TSerializer::ReadRecord(this, data.constData(), data.size(), n);
    if (ok && used)
        *used = n;
    return ok;
}

// ---- TCollectionDBItem

TDataSetBinding::TDataSetBinding(const TRecordFields *Fields, TMemTable *DataSet) : m_fields(Fields), m_dataSet(DataSet)
{
    if (!Fields || !DataSet)
        return;
    m_targets.reserve(size_t(Fields->Count()));
    // A name the data set lacks still gets its nullptr entry, so that target i belongs to
    // published field i.
    for (const TRecordField &f : *Fields)
        m_targets.push_back(DataSet->FindField(f.Name));
}

bool TCollectionDBItem::WriteToDataSet(TMemTable *DataSet) const
{
    return WriteToDataSet(TDataSetBinding(Fields(), DataSet));
}

bool TCollectionDBItem::WriteToDataSet(const TDataSetBinding &Binding) const
{
    TMemTable *DataSet = Binding.DataSet();
    if (!DataSet || !DataSet->Active() || DataSet->State() == TDataSetState::Browse)
        return false;
    const TRecordFields *fields = Fields();
    if (!fields || fields->IsEmpty())
        return false;
    // Targets are matched by position, so a binding made for another field table could put values
    // into the wrong columns. The new binding carries this record's own table, so the second call
    // passes this test.
    if (Binding.Fields() != fields)
        return WriteToDataSet(TDataSetBinding(fields, DataSet));
    for (int i = 0; i < fields->Count(); ++i) {
        TField *field = Binding.Target(i);
        if (!field || field->ReadOnly())
            continue;
        const TRecordField &f = (*fields)[i];
        if (f.IsInteger())
            field->SetAsLargeInt(f.Ordinal(*this));
        else if (f.Kind == TFieldKind::Enum || f.Kind == TFieldKind::Bool)
            field->SetAsBoolean(f.Ordinal(*this) != 0);
        else if (f.IsFloat())
            field->SetAsFloat(double(f.Float(*this)));
        else if (f.IsString())
            field->SetAsString(f.Text(*this));
    }
    // True does not mean that every field was written: missing and read-only targets are skipped
    // without failing the record.
    return true;
}

// ---- TCollectionEx

TCollectionEx::TCollectionEx(TItemFactory itemClass) : m_itemClass(itemClass) {}

TCollectionEx::~TCollectionEx()
{
    Clear();
}

int TCollectionEx::IndexOf(const TCollectionItemEx *Item) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == Item)
            return int(i);
    }
    return -1;
}

TCollectionItemEx *TCollectionEx::Add()
{
    return Append(m_itemClass());
}

TCollectionItemEx *TCollectionEx::Insert(int Index)
{
    return InsertItem(Index, m_itemClass());
}

TCollectionItemEx *TCollectionEx::Append(std::unique_ptr<TCollectionItemEx> Item)
{
    return InsertItem(Count(), std::move(Item));
}

TCollectionItemEx *TCollectionEx::InsertItem(int Index, std::unique_ptr<TCollectionItemEx> Item)
{
    if (!Item)
        return nullptr;
    // With three records, index -5 becomes 0 and index 10 becomes 3, so a bad position still
    // inserts.
    Index = std::clamp(Index, 0, Count());
    Item->m_collection = this;
    // Taken before the move empties the pointer. The address stays good when the vector grows,
    // since only the owning pointers are moved.
    TCollectionItemEx *raw = Item.get();
    m_items.insert(m_items.begin() + Index, std::move(Item));
    ++m_generation;
    return raw;
}

std::unique_ptr<TCollectionItemEx> TCollectionEx::Extract(int Index)
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    std::unique_ptr<TCollectionItemEx> item = std::move(m_items[size_t(Index)]);
    m_items.erase(m_items.begin() + Index);
    item->m_collection = nullptr;
    ++m_generation;
    return item;
}

void TCollectionEx::Delete(int Index)
{
    // The returned owner is dropped at once, which destroys the record; an index out of range does
    // nothing.
    Extract(Index);
}

void TCollectionEx::Move(int From, int To)
{
    if (From < 0 || From >= Count() || To < 0 || To >= Count() || From == To)
        return;
    std::unique_ptr<TCollectionItemEx> item = std::move(m_items[size_t(From)]);
    m_items.erase(m_items.begin() + From);
    // To is the final position, counted after the removal: moving 0 to 2 in A B C D gives B C A D.
    m_items.insert(m_items.begin() + To, std::move(item));
    ++m_generation;
}

void TCollectionEx::Clear()
{
    // Freed from the last to the first, each detached before it goes.
    if (!m_items.empty())
        ++m_generation;
    while (!m_items.empty()) {
        m_items.back()->m_collection = nullptr;
        m_items.pop_back();
    }
}

QByteArray TCollectionEx::ClassName() const
{
    const char *mangled = typeid(*this).name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QByteArray name = status == 0 && demangled ? QByteArray(demangled) : QByteArray(mangled);
    // The demangler allocates with malloc, so its text is released with free once copied; free
    // also accepts the nullptr of a failed call.
    std::free(demangled);
    // Without namespaces: the last "::" outside template arguments.
    int depth = 0;
    // For example, "ns::TList<a::TItem>" gives "TList<a::TItem>", because separators inside the
    // angle brackets are passed over.
    qsizetype start = 0;
    for (qsizetype i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '<')
            ++depth;
        else if (name[i] == '>')
            --depth;
        else if (depth == 0 && name[i] == ':' && name[i + 1] == ':')
            start = i + 2;
    }
    return name.mid(start);
}

void TCollectionEx::LoadFromFile()
{
    if (FileName.isEmpty() || !QFile::exists(FileName))
        return;
    TSerializerCollection serializer;
    serializer.LoadCollectionFromFile(this, FileName);
}

bool TCollectionEx::LoadFromStream(QIODevice *Stream)
{
    TSerializerCollection serializer;
    return serializer.LoadCollectionFromStream(this, Stream);
}

void TCollectionEx::SaveToFile()
{
    TSerializerCollection serializer;
    serializer.SaveCollectionToFile(this, FileName);
}

bool TCollectionEx::ReadFromBuf(const char *Buf, qsizetype Len, bool ClearFirst, bool InsertFirst)
{
    QMutexLocker locker(&m_lock);
    // The old records go before anything is decoded, so they are lost even if the first new record
    // turns out bad.
    if (ClearFirst)
        Clear();
    bool result = true;
    qsizetype offset = 0;
    while (offset < Len) {
        TCollectionItemEx *item = InsertFirst ? Insert(0) : Add();
        qsizetype used = 0;
        const qsizetype rest = Len - offset;
        // A half-decoded record never stays in a live list; a record that takes no bytes
        // would never reach the end of the buffer.
        if (!item->ReadObjectFromBuf(Buf + offset, rest, used) || used <= 0 || used > rest) {
            // Searched by pointer because the new record sits at the front or at the end,
            // depending on InsertFirst.
            Delete(IndexOf(item));
            result = false;
            break;
        }
        offset += used;
    }
    return result;
}

bool TCollectionEx::WriteToBuf(char *Buf, qsizetype MaxLen, qsizetype &Len)
{
    QMutexLocker locker(&m_lock);
    bool result = true;
    qsizetype offset = 0;
    for (const auto &item : m_items) {
        qsizetype len = 0;
        // Each record is offered only the space still left: with MaxLen 100 and records of 40
        // bytes, two fit, the third is refused and Len becomes 80.
        if (!item->WriteObjectToBuf(Buf + offset, MaxLen - offset, len)) {
            LogFmt("%s  %s  Not enough buf  Count: %d  maxlen: %d)", ClassName(), "WriteToBuf", Count(), MaxLen);
            result = false;
            break;
        }
        offset += len;
    }
    Len = offset;
    return result;
}

void TCollectionEx::ApplyTick(const TTickRec &, bool &) {}

// ---- TCollectionDBEx

TCollectionDBEx::TCollectionDBEx(TItemFactory itemClass) : TCollectionEx(itemClass) {}

bool TCollectionDBEx::SaveToDataSet(TMemTable *DataSet)
{
    QMutexLocker locker(&Mutex());
    if (!DataSet)
        return false;
    const TRecordFields *first = Count() > 0 ? Items(0)->Fields() : nullptr;
    // Built once from the first record's fields and reused for all rows. An empty list gives a
    // binding without targets, which the loop never touches, and the result is True.
    const TDataSetBinding binding(first, DataSet);
    for (int i = 0; i < Count(); ++i) {
        // The row must be opened before the record is written, since WriteToDataSet refuses a data
        // set in browse state.
        DataSet->Append();
        auto *item = dynamic_cast<TCollectionDBItem *>(Items(i));
        // Rows posted for earlier records stay in the data set when a later one fails.
        if (!item || !item->WriteToDataSet(binding))
            return false;
        DataSet->Post();
    }
    return true;
}
