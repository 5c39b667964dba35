/*
 * Holds the table of display texts, looked up by class and id, with GBK texts built into the
 * program as its base. The constructor and LoadFromFile fill it through AddDefaults, which leaves
 * existing entries alone, so texts from the file win over the built-in ones. Lookups run through
 * find, and GetResource adds an entry for whatever it misses, so asking for a text can change the
 * table. Captions, grid titles, error texts and formatted messages are all built on GetResource.
 */
#include "terminal/core/config/sysresources.h"

#include "public/gbktext.h"
#include "public/log.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

VLM_DEFINE_FIELDS(TResItem, TCollectionItemEx, VLM_FIELD(ClassId), VLM_FIELD(ResID), VLM_FIELD(Resource))

namespace {

// The built-in texts, in the order AddDefaults adds them. UTF-8 here; GBK once converted.
struct BuiltInSource
{
    const char *ResID;
    const char *Text;
};

const BuiltInSource BuiltInTextSource[] = {
    {"PRACTICE", "模拟账户"},
    {"LIVE", "真实账户"},
    {"Bid", "卖价"},
    {"Ask", "买价"},
    {"Sell", "卖出"},
    {"Buy", "买入"},
    {"SellES", "卖出止损"},
    {"SellEL", "卖出限价"},
    {"BuyES", "买入止损"},
    {"BuyEL", "买入限价"},
    {"MarketBill", "市价订单"},
    {"PendingBill", "委托交易"},
    {"MarketClose", "市价平仓"},
    {"StopLimit", "止损止盈"},
    {"Low", "最低"},
    {"High", "最高"},
    {"Open", "开"},
    {"Close", "收"},
    {"Date", "时间"},
    {"SymbolCloseAll", "平仓所有开仓"},
    {"ConfirmSymbolCloseAll2", "平仓所有开仓%s%s仓位?"},
    {"ChangePasswordSucc", "修改密码成功。"},
    {"ResSigoffSysConfirmMessage", "你确定退出 %s ?"},
    {"AccountSimpleInfoShow",
     "账户 <B>%s</B>  余额 <B>%s</B> 净值 <B>%s</B> 浮动盈亏 <B>%s</B> 可用保证金 <B>%s</B> 风险率 <B>%s</B>"},
    {"Pricepanel", "交易面板-报价交易"},
    {"MarketCharting", "行情图表"},
    {"AccInfo", "账户信息"},
    {"RegistCustFailed", "注册账户失败,请稍后再试."},
    {"RegistCustSuccess", "注册账户成功, 登录名: %s  密码: %s"},
};

// The number becomes the id in decimal, so 20005 is found as "20005" in the same table as the
// named texts.
struct BuiltInCodeSource
{
    int Code;
    const char *Text;
};

// Codes 10001 to 10003 are the terminal's own (unreadable reply, no connection or time-out,
// encoding failure); the others come from the server.
const BuiltInCodeSource BuiltInCodeTextSource[] = {
    {10001, "未知的错误."},
    {10002, "网络连接无效或操作超时网络连接无效或操作超时"},
    {10003, "对象序列化错误"},
    {20002, "帐号为空，操作失败."},
    {20003, "帐号不存在,操作失败"},
    {20004, "帐号被禁用或过期,登录失败"},
    {20005, "密码错误,登录失败"},
    {20006, "修改密码失败"},
    {20007, "设置账户规则失败。"},
    {20100, "新建账户未知错误."},
    {20101, "客户名称不能为空."},
    {20102, "归属代理不能为空."},
    {20103, "不允许注册模拟账户."},
    {20104, "新建账户重复."},
    {30000, "交易发生未知错误."},
    {30001, "停止交易，操作不能完成."},
    {30002, "未知的交易类型，操作失败."},
    {30003, "未知的错误，交易无法进行."},
    {30004, "订单号为空，操作失败."},
    {30005, "无效的商品品种."},
    {30006, "无效的交易帐号."},
    {30007, "无效的交易数量."},
    {30008, "交易保证金不足，交易失败."},
    {30009, "无效的订单，操作失败."},
    {30010, "无效的订单号，订单已经被平仓."},
    {30011, "无效的订单号，订单已经被取消或生效."},
    {30012, "该订单不能被取消."},
    {30013, "操作被拒绝."},
    {30014, "该订单不能被删除."},
    {30030, "超过交易限制"},
    {30051, "Account Register failed, please check AccountId."},
    {40000, "Stop Trading"},
    {40001, "System error."},
    {30015, "价格已发生改变,操作失败."},
    {50001, "拒绝操作"},
    {50002, "系统拒绝登录"},
    {60001, "价格发生变化,操作失败."},
    {60002, "60002"},
    {60003, "60003"},
    {60004, "60004"},
    {60005, "60005"},
    {60006, "60006"},
    {60007, "60007"},
    {60008, "60008"},
    {60009, "60009"},
};

struct BuiltIn
{
    QByteArray ResID;
    QByteArray Text;
};

// The whole built-in table in GBK: converted on first use, immutable afterwards.
const std::vector<BuiltIn> &builtIns()
{
    // The language runs this initialiser once, even with several threads, and the returned
    // reference stays valid until the program ends.
    static const std::vector<BuiltIn> table = [] {
        std::vector<BuiltIn> t;
        for (const BuiltInSource &s : BuiltInTextSource)
            t.push_back({QByteArray(s.ResID), ToGbk(QString::fromUtf8(s.Text))});
        for (const BuiltInCodeSource &s : BuiltInCodeTextSource)
            t.push_back({QByteArray::number(s.Code), ToGbk(QString::fromUtf8(s.Text))});
        return t;
    }();
    return table;
}

bool isAscii(QByteArrayView v)
{
    // Without the cast a GBK byte such as 0xC4 would be negative where char is signed, and would
    // pass as ASCII.
    return std::all_of(v.begin(), v.end(), [](char c) { return uchar(c) < 0x80; });
}

bool asciiSameText(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A key of a lookup, compared with the keys of the entries without regard to case. Names are
// almost always ASCII and compare byte-wise; GBK text is compared as characters, so that the
// trail byte of a Chinese character is never folded like a letter.
class LookupKey final
{
public:
    // The key is decoded once here, because matches runs against entry after entry.
    explicit LookupKey(const QByteArray &bytes) : m_bytes(bytes), m_ascii(isAscii(bytes))
    {
        m_text = m_ascii ? QString::fromLatin1(bytes) : FromGbk(bytes);
    }

    // In GBK the bytes 81 41 and 81 61 are two different characters, yet folding them byte by byte
    // would make them equal. Decoding is therefore used as soon as either side is not ASCII.
    bool matches(const QByteArray &other) const
    {
        const bool otherAscii = isAscii(other);
        if (m_ascii && otherAscii)
            return asciiSameText(m_bytes, other);
        // Identical bytes need no decoding.
        if (m_bytes == other)
            return true;
        return QString::compare(m_text, FromGbk(other), Qt::CaseInsensitive) == 0;
    }

private:
    QByteArray m_bytes;
    bool m_ascii;
    QString m_text;
};

} // namespace

TSYSResources::TSYSResources()
{
    AddDefaults();
}

// Searches from the front and returns the first entry whose class and id both match, so the order
// of the entries decides between duplicates. An empty class and "bid" find the built-in "Bid". The
// entry stays in the collection; null means no match.
TResItem *TSYSResources::find(const QByteArray &ClassId, const QByteArray &ResID) const
{
    const LookupKey cls(ClassId);
    const LookupKey res(ResID);
    for (int i = 0; i < Count(); ++i) {
        TResItem *item = Items(i);
        if (cls.matches(item->ClassId) && res.matches(item->ResID))
            return item;
    }
    return nullptr;
}

// A miss stores Default as a new entry, so a later call with another Default still gets the first
// one. An entry that exists with an empty text gives that empty text, not Default.
QByteArray TSYSResources::GetResource(const QByteArray &ClassId, const QByteArray &ResID, const QByteArray &Default)
{
    if (const TResItem *item = find(ClassId, ResID))
        return item->Resource;
    TResItem *item = Add();
    item->ClassId = ClassId;
    item->ResID = ResID;
    item->Resource = Default;
    return Default;
}

QByteArray TSYSResources::GetResourceByCode(const QByteArray &ClassId, int Code, const QByteArray &Default)
{
    return GetResource(ClassId, QByteArray::number(Code), Default);
}

// With Overwrite false an existing entry keeps its text, even when its id differs only in letter
// case.
void TSYSResources::AddResource(const QByteArray &ClassId, const QByteArray &ResID, const QByteArray &Text,
                                bool Overwrite)
{
    if (TResItem *item = find(ClassId, ResID)) {
        if (Overwrite)
            item->Resource = Text;
        return;
    }
    TResItem *item = Add();
    item->ClassId = ClassId;
    item->ResID = ResID;
    item->Resource = Text;
}

void TSYSResources::AddResourceByCode(const QByteArray &ClassId, int Code, const QByteArray &Text, bool Overwrite)
{
    AddResource(ClassId, QByteArray::number(Code), Text, Overwrite);
}

// The built-in texts are filed under the empty class. A loaded entry "bid" of that class keeps
// "Bid" from being added.
void TSYSResources::AddDefaults()
{
    for (const BuiltIn &b : builtIns())
        AddResource(QByteArray(), b.ResID, b.Text, false);
}

// Orders by class, then id, comparing bytes: capitals come before small letters, and numbers sort
// as text, "10001" before "9". The sort is stable, so entries with identical keys keep their order
// and find still returns the same one of them.
void TSYSResources::SortItems()
{
    // Held until the last Append, because the table is empty or incomplete in between.
    QMutexLocker locker(&Mutex());
    std::vector<std::unique_ptr<TCollectionItemEx>> items;
    items.reserve(size_t(Count()));
    // Taking the first item each time keeps the present order, on which the stable sort relies.
    // The vector owns the items until they are appended again.
    while (Count() > 0)
        items.push_back(Extract(0));
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
        // The cast needs every item of this collection to be a TResItem.
        const auto &x = static_cast<const TResItem &>(*a);
        const auto &y = static_cast<const TResItem &>(*b);
        if (x.ClassId != y.ClassId)
            return x.ClassId < y.ClassId;
        return x.ResID < y.ResID;
    });
    for (auto &item : items)
        Append(std::move(item));
}

// The order matters: Clear drops the defaults that the constructor added, the file's entries come
// in next, AddDefaults then fills only the gaps, and the sort comes last so that the added
// defaults are placed too.
void TSYSResources::LoadFromFile()
{
    Clear();
    TCollectionEx::LoadFromFile();
    AddDefaults();
    SortItems();
}

void TSYSResources::SaveToFile()
{
    TCollectionEx::SaveToFile();
}

// Judges by the file name alone, without its folder and with letter case respected. A name with
// neither word, or an empty one, counts as Traditional.
int TSYSResources::GetLanguage() const
{
    const QString name = QFileInfo(FileName).fileName();
    if (name.contains(QLatin1String("Simplified")))
        return LangSimplified;
    if (name.contains(QLatin1String("English")))
        return LangEnglish;
    return LangTraditional;
}

// Uses the form's own name as class unless one is given. Captions not yet in the table are added
// to it with their present text, through GetResource.
void TSYSResources::ApplyToCaptions(TCaptionedForm &Form, const QByteArray &ClassId)
{
    const QByteArray cls = ClassId.isEmpty() ? Form.Name : ClassId;
    // A Tag of 99 on the form protects only the form's own caption; its components are still
    // handled, each by its own Tag.
    constexpr int KeepDesignText = 99;
    if (Form.Tag != KeepDesignText)
        Form.Caption = GetResource(cls, QByteArrayLiteral("Caption"), Form.Caption);
    for (TCaptionedComponent &c : Form.Components) {
        // Skipping before the lookup also keeps these components out of the table, since
        // GetResource would add them.
        if (c.Name.isEmpty() || c.HasAction || c.Tag == KeepDesignText || !c.HasCaption)
            continue;
        if (c.Caption.isEmpty() || c.Caption == "-")
            continue;
        const QByteArray text = GetResource(cls, c.Name, c.Caption);
        // An entry with an empty text leaves the component's caption as it is.
        if (!text.isEmpty())
            c.Caption = text;
    }
}

// Tries the table's text first. If that does not fit the arguments, the built-in text of the id
// takes over for the empty class, and Default for other classes or unknown ids.
QByteArray TSYSResources::FormatResource(const QByteArray &ClassId, const QByteArray &ResID, const QByteArray &Default,
                                         const TextArgs &Args)
{
    const QByteArray text = GetResource(ClassId, ResID, Default);
    QByteArray out;
    if (TextFormat::tryFormat(text, Args, out))
        return out;
    // Told once per use, so that a translator finds the entry to mend.
    LogFmt("Text table: [%s] %s does not fit its %d argument(s); the program's own text is used", ClassId, ResID,
           int(Args.size()));
    QByteArray fallback = ClassId.isEmpty() ? BuiltInText(ResID) : QByteArray();
    // isNull rather than isEmpty: BuiltInText returns a null array for an unknown id, and the
    // branch for a named class yields one as well.
    if (fallback.isNull())
        fallback = Default;
    return TextFormat::format(fallback, fallback, Args);
}

// Class "Orders" and column 3 give "Orders_GridTitle(3)". GridTitle also files the entry under
// that class, so the name stands in both parts of the key.
QByteArray TSYSResources::GridTitleKey(const QByteArray &GridClass, int Column)
{
    return GridClass + "_GridTitle(" + QByteArray::number(Column) + ')';
}

QByteArray TSYSResources::GridTitle(const QByteArray &GridClass, int Column, const QByteArray &Default)
{
    return GetResource(GridClass, GridTitleKey(GridClass, Column), Default);
}

// The table's text comes first; Default only serves when the entry is absent or empty. Without a
// Default the built-in text is used, and failing that the number: an unlisted code 99999 gives
// "99999", so the user still sees something.
QByteArray TSYSResources::ErrorText(int Code, const QByteArray &Default)
{
    QByteArray fallback = Default;
    if (fallback.isEmpty())
        fallback = BuiltInCodeText(Code);
    if (fallback.isEmpty())
        fallback = QByteArray::number(Code);
    const QByteArray text = GetResourceByCode(QByteArray(), Code, fallback);
    return text.isEmpty() ? fallback : text;
}

// Searches the built-in table and not the collection, so loaded or changed entries have no effect
// here. An unknown id gives a null array.
QByteArray TSYSResources::BuiltInText(const QByteArray &ResID)
{
    const LookupKey key(ResID);
    for (const BuiltIn &b : builtIns()) {
        if (key.matches(b.ResID))
            return b.Text;
    }
    return QByteArray();
}

QByteArray TSYSResources::BuiltInCodeText(int Code)
{
    return BuiltInText(QByteArray::number(Code));
}
