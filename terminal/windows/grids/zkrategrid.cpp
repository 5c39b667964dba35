#include "terminal/windows/grids/zkrategrid.h"

#include "public/gbktext.h"
#include "public/numeric.h"
#include "public/symbolkey.h"
#include "terminal/core/records/products.h"

#include <QFontMetrics>
#include <QMetaMethod>
#include <QMutexLocker>
#include <QPainter>
#include <QPolygon>

#include <cstring>

namespace {

// The board's chart icon (18 x 18, transparent): three candles over a base line.
QPixmap chartPicture()
{
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawLine(1, 16, 16, 16);
    p.drawLine(1, 1, 1, 16);
    struct Candle
    {
        int x, top, bottom, bodyTop, bodyBottom;
        bool up;
    };
    const Candle candles[] = {{4, 7, 14, 9, 13, false}, {9, 3, 12, 5, 10, true}, {14, 2, 9, 3, 7, true}};
    for (const Candle &c : candles) {
        const QColor colour = c.up ? QColor(0xD0, 0x20, 0x20) : QColor(0x20, 0x90, 0x20);
        p.setPen(colour);
        p.drawLine(c.x, c.top, c.x, c.bottom);
        p.fillRect(QRect(c.x - 1, c.bodyTop, 3, c.bodyBottom - c.bodyTop), colour);
    }
    return pm;
}

struct ColumnLayout
{
    const char *title; // built-in title (UTF-8 here, GBK in the text table)
    int width;
    int maxWidth; // 0: none
    Qt::Alignment alignment;
};

constexpr ColumnLayout kColumns[TZKRateGridModel::ColumnCount] = {
    {"", 16, 16, Qt::AlignHCenter},  {"商品", 90, 0, Qt::AlignLeft},     {"卖价", 50, 0, Qt::AlignRight},
    {"买价", 50, 0, Qt::AlignRight}, {"图表", 25, 25, Qt::AlignHCenter},
};

// The name column gives the price columns room down to this width (names are cut, prices not).
constexpr int kMinNameWidth = 40;
// Room a cell's text leaves free: the padding of the cells and the grid line.
constexpr int kCellPadding = 7;

constexpr TColor kBidBackground = 0xFBE6C8;
constexpr TColor kAskBackground = 0xE8E8FF;

} // namespace

// ---------------------------------------------------------------------------------------------
// TZKRateGridModel

TZKRateGridModel::TZKRateGridModel(QObject *parent) : TZKColGridModel(parent) {}

TZKRateGridModel::~TZKRateGridModel() = default;

const TRowDatas *TZKRateGridModel::Row(int DataRow) const
{
    if (DataRow < 0 || DataRow >= int(m_rows.size()))
        return nullptr;
    return &m_rows[size_t(DataRow)];
}

void TZKRateGridModel::AppendRow(const TRowDatas &Row, const QString &Name, const QPixmap &Chart)
{
    const int row = int(m_rows.size());
    m_rows.push_back(Row);
    const quint64 key = SymbolKey(Row.Symbol.constData(), Row.Symbol.size());
    if (key != 0 && !m_index.contains(key))
        m_index.insert(key, row);
    SetDataRowCount(row + 1);
    SetDataCell(colName, row, Name);
    if (!Chart.isNull())
        SetCellPicture(colChart, row, Chart, TCellPicturePos::Centre);
}

int TZKRateGridModel::IndexOfSymbol(const QByteArray &Symbol) const
{
    const quint64 key = SymbolKey(Symbol.constData(), Symbol.size());
    if (key != 0)
        return m_index.value(key, -1);
    // Symbols that do not fit a tick are rare: compare row by row.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Symbol.compare(Symbol, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TZKRateGridModel::ApplyTick(const TTickRec &Tick)
{
    const quint64 key = TickSymbolKey(Tick.Symbol);
    const int row = key != 0 ? m_index.value(key, -1) : IndexOfSymbol(QByteArray());
    if (row < 0)
        return -1;
    TRowDatas &r = m_rows[size_t(row)];
    // The price server sends -1, 0 or 1; any other byte counts by its sign, so that no value
    // from the wire can pose as a row colour of its own.
    r.Direction = qint16(Tick.Direction > 0 ? 1 : Tick.Direction < 0 ? -1 : 0);
    r.FlickerTime = TickFlickerTime;
    // Texts made in another locale are made again when next painted.
    if (m_numbers.Sync())
        MarkFiguresStale();
    // The figures only: their texts are made when the row is painted.
    if (TGridCell *bid = MutableCell(colBid, row))
        SetCellValue(colBid, row, *bid, Tick.Bid);
    if (TGridCell *ask = MutableCell(colAsk, row))
        SetCellValue(colAsk, row, *ask, Tick.Ask);
    // The arrow, both prices and their colours: the whole row, once.
    CellsChanged(row, row, 0, ColumnCount - 1);
    return row;
}

QString TZKRateGridModel::ValueText(int DataCol, int DataRow, double Value) const
{
    const TRowDatas *r = Row(DataRow);
    // The texts of FormatPrice; a zero ask shows as an empty cell.
    return m_numbers.Price(r ? r->Digit : 0, DataCol == colAsk, Value);
}

int TZKRateGridModel::ValueChars(int DataCol, int DataRow, double Value) const
{
    const TRowDatas *r = Row(DataRow);
    return m_numbers.Chars(r ? r->Digit : 0, DataCol == colAsk, false, Value);
}

int TZKRateGridModel::Age()
{
    int signalled = 0;
    int runStart = -1;
    const auto flush = [&](int end) {
        if (runStart >= 0) {
            CellsChanged(runStart, end - 1, colBid, colAsk);
            signalled += end - runStart;
            runStart = -1;
        }
    };
    for (size_t i = 0; i < m_rows.size(); ++i) {
        TRowDatas &r = m_rows[i];
        const bool wasInverted = r.FlickerTime > InvertedAbove;
        r.FlickerTime = r.Direction != 0 ? qMax(r.FlickerTime - AgeingStep, AgedFlickerTime) : 0;
        // Only the rows whose price cells look different now are repainted, runs of them at once.
        if (wasInverted != (r.FlickerTime > InvertedAbove)) {
            if (runStart < 0)
                runStart = int(i);
        } else {
            flush(int(i));
        }
    }
    flush(int(m_rows.size()));
    return signalled;
}

void TZKRateGridModel::ClearData()
{
    TZKColGridModel::ClearData();
    m_rows.clear();
    m_index.clear();
}

// ---------------------------------------------------------------------------------------------
// TZKRateGrid

TZKRateGrid::TZKRateGrid(QWidget *Owner)
    : TZKColGrid(std::make_unique<TZKRateGridModel>(), Owner)
    , m_rates(static_cast<TZKRateGridModel *>(GridModel()))
    , m_chartBitmap(chartPicture())
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetDataColCount(TZKRateGridModel::ColumnCount);
    TGridBands bands = Bands();
    bands.Active = true;
    SetBands(bands);
    for (int c = 0; c < TZKRateGridModel::ColumnCount; ++c) {
        SetColumnAlignment(c, kColumns[c].alignment, Qt::AlignHCenter);
        SetColumnWidth(c, kColumns[c].width, kColumns[c].maxWidth);
    }
    resize(ColumnsWidth(2), height());
    // The main window gives the board its whole panel: the columns share the room.
    SetStretchColumns(true);
    SetColumnFlicker(TZKRateGridModel::colBid, true);
    SetColumnFlicker(TZKRateGridModel::colAsk, true);
    // A price longer than any before widens the price columns.
    connect(m_rates, &TZKColGridModel::ColumnTextGrew, this, [this](int DataCol, int DataRow) {
        if (DataCol != TZKRateGridModel::colBid && DataCol != TZKRateGridModel::colAsk)
            return;
        const TGridCell *cell = m_rates->Cell(DataCol, DataRow);
        FitPriceColumns(int(qMin<qsizetype>(cell ? cell->Text.size() : 0, MaxPriceChars)));
    });

    m_flickerTimer.setInterval(500);
    connect(&m_flickerTimer, &QTimer::timeout, this, &TZKRateGrid::OnFlickerTimer);
}

TZKRateGrid::~TZKRateGrid()
{
    m_flickerTimer.stop();
}

void TZKRateGrid::SetProducts(TProducts *List)
{
    m_products = List;
    LoadProducts();
}

bool TZKRateGrid::HasChart(const QByteArray &Symbol)
{
    return Symbol.compare("USDCNY", Qt::CaseInsensitive) != 0 && Symbol.compare("USDX", Qt::CaseInsensitive) != 0;
}

void TZKRateGrid::LoadProducts()
{
    if (!m_products)
        return;
    int longest = 0;
    TNumberTexts numbers;
    {
        QMutexLocker productLock(&m_products->Mutex());
        QMutexLocker lock(&m_lock);
        // One reset for the whole rebuild: the set of rows changes.
        TZKColGridModel::TRebuild rebuild(*m_rates);
        ClearData();
        for (int i = 0; i < m_products->Count(); ++i) {
            const TProductItem *p = m_products->Items(i);
            TRowDatas row;
            row.Symbol = p->Symbol;
            row.sName = p->sName;
            row.State = p->State;
            row.Digit = p->PriceDigits();
            // The price the product has now, or one digit before the point until it has one.
            const double price = qMax(1.0, qMax(qAbs(p->Bid), qAbs(p->Ask)));
            longest = qMax(longest, qMin(MaxPriceChars, numbers.Chars(row.Digit, false, false, price)));
            m_rates->AppendRow(row, FromGbk(p->sName), HasChart(p->Symbol) ? m_chartBitmap : QPixmap());
        }
    }
    FitPriceColumns(longest);
    SetFlickerActive(true);
    m_flickerTimer.start();
    if (DataRowCount() > 0) {
        // The first row is current on screen and reported once.
        SetCurrentDataRowQuietly(0);
        DataRowSelected(0);
    }
}

void TZKRateGrid::UpdateTick(const TTickRec &Tick)
{
    QMutexLocker lock(&m_lock);
    // Only a price longer than any before costs a measurement (ColumnTextGrew).
    m_rates->ApplyTick(Tick);
}

void TZKRateGrid::FitPriceColumns(int Chars)
{
    if (Chars <= m_priceChars)
        return;
    m_priceChars = Chars;
    // Digits are the widest characters of a price: a row of eights never measures short.
    const QFontMetrics fm(m_rates->Column(TZKRateGridModel::colBid).Font);
    const int needed = fm.horizontalAdvance(QString(Chars, QLatin1Char('8'))) + kCellPadding;
    const int bidWidth = ColumnWidth(TZKRateGridModel::colBid);
    const int askWidth = ColumnWidth(TZKRateGridModel::colAsk);
    const int grow = qMax(0, needed - bidWidth) + qMax(0, needed - askWidth);
    if (grow == 0)
        return;
    const int nameWidth = ColumnWidth(TZKRateGridModel::colName);
    SetColumnWidth(TZKRateGridModel::colName, qMax(kMinNameWidth, nameWidth - grow),
                   kColumns[TZKRateGridModel::colName].maxWidth);
    SetColumnWidth(TZKRateGridModel::colBid, qMax(bidWidth, needed), kColumns[TZKRateGridModel::colBid].maxWidth);
    SetColumnWidth(TZKRateGridModel::colAsk, qMax(askWidth, needed), kColumns[TZKRateGridModel::colAsk].maxWidth);
}

int TZKRateGrid::IndexOfSymbol(const QByteArray &Symbol) const
{
    return m_rates->IndexOfSymbol(Symbol);
}

void TZKRateGrid::OnFlickerTimer()
{
    QMutexLocker lock(&m_lock);
    m_rates->Age();
}

qint16 TZKRateGrid::GetRowDirection(int DataRow)
{
    const TRowDatas *row = m_rates->Row(DataRow);
    if (!row)
        return 0;
    return row->State == 1 ? row->Direction : 100;
}

void TZKRateGrid::DataCellDblClick(int DataRow, int DataCol)
{
    if (DataRow >= DataRowCount())
        return;
    const TRowDatas *row = m_rates->Row(DataRow);
    if (!row)
        return;
    // Copies: a handler may open a dialog whose event loop reloads the board.
    const QByteArray symbol = row->Symbol;
    const qint32 state = row->State;
    if (DataCol == TZKRateGridModel::colChart
        && isSignalConnected(QMetaMethod::fromSignal(&TZKRateGrid::OnSymbolNewChart))) {
        if (HasChart(symbol))
            emit OnSymbolNewChart(this, symbol);
        return;
    }
    if (state == 0)
        return;
    const TTradeType side = DataCol == TZKRateGridModel::colBid ? ttSell
        : DataCol == TZKRateGridModel::colAsk                   ? ttBuy
                                                                : ttAll;
    emit OnSymbolTrade(this, symbol, side);
}

void TZKRateGrid::DataRowSelected(int DataRow)
{
    const TRowDatas *row = m_rates->Row(DataRow);
    if (!row)
        return;
    m_selectedSymbol = row->Symbol;
    const QByteArray symbol = m_selectedSymbol;
    emit OnSymbolSelected(this, symbol);
}

void TZKRateGrid::ClearData()
{
    QMutexLocker lock(&m_lock);
    TZKColGrid::ClearData();
    m_selectedSymbol.clear();
}

void TZKRateGrid::ApplyStandardLook()
{
    TZKColGrid::ApplyStandardLook();
    SetDefaultRowHeight(30);
    SetFixedRowHeight(18);
    SetColumnsFont(GridFont(QStringLiteral("宋体"), 12, true));
    SetSelectionColor(0xECECFF);
    // The prices are measured again in the new font.
    const int chars = m_priceChars;
    m_priceChars = 0;
    FitPriceColumns(chars);
}

void TZKRateGrid::ApplyTitles()
{
    for (int i = 0; i < DataColCount() && i < TZKRateGridModel::ColumnCount; ++i) {
        const QByteArray title = GetClassResText(GridTitleKey(i), ToGbk(QString::fromUtf8(kColumns[i].title)));
        SetColumnHeader(i, FromGbk(title));
        SetColumnAlignment(i, kColumns[i].alignment, Qt::AlignHCenter);
    }
}

void TZKRateGrid::GetCellColor(int ACol, int ARow, TGridDrawState AState, TCellColors &Colors)
{
    TZKColGrid::GetCellColor(ACol, ARow, AState, Colors);
    const TRowDatas *row = m_rates->Row(ARow - FixedRows);
    if (!row)
        return;
    switch (ACol - FixedCols) {
    case TZKRateGridModel::colBid:
    case TZKRateGridModel::colAsk:
        Colors.Brush = ACol - FixedCols == TZKRateGridModel::colBid ? kBidBackground : kAskBackground;
        if (row->FlickerTime > TZKRateGridModel::InvertedAbove) {
            // A fresh price is shown inverted: the move's colour behind the board's background.
            Colors.Brush = row->Direction > 0 ? FlickerUpColor() : FlickerDownColor();
            Colors.FontColor = Color();
        }
        break;
    default:
        if (row->State == 0)
            Colors.FontColor = clInactiveCaption;
        break;
    }
}

void TZKRateGrid::DrawCell(QPainter &Painter, int ACol, int ARow, const QRect &Rect)
{
    const TRowDatas *row = m_rates->Row(ARow - FixedRows);
    if (ACol - FixedCols != TZKRateGridModel::colArrow || !row)
        return;
    // A 10 x 10 triangle around the cell's centre: up in the rise colour after a rise, down in
    // the fall colour otherwise (also before the first tick).
    const int cx = Rect.left() + Rect.width() / 2;
    const int cy = Rect.top() + Rect.height() / 2;
    const int L = cx - 5, T = cy - 5, B = cy + 5;
    const bool up = row->Direction > 0;
    const QColor colour = ToQColor(up ? FlickerUpColor() : FlickerDownColor());
    const QPolygon triangle = up ? QPolygon({QPoint(L + 5, T), QPoint(L, B), QPoint(L + 10, B)})
                                 : QPolygon({QPoint(L, T), QPoint(L + 10, T), QPoint(L + 5, B)});
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setPen(colour);
    Painter.setBrush(colour);
    Painter.drawPolygon(triangle);
    Painter.restore();
}
