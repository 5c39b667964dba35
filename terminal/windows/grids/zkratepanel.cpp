/*
 * Shows one tile per distinct product symbol in a scroll area and passes each tick to its tile.
 * Loading copies the products into a waiting list and indexes them by symbol key; the first show,
 * or a request for a tile, turns that list into widgets in the same order, so one index serves
 * both lists. Until then a tick is parked in its waiting entry. Layout places the widgets and
 * sizes the content, and runs again after a resize or a change of grouping.
 */
#include "terminal/windows/grids/zkratepanel.h"

#include "public/symbolkey.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/records/products.h"
#include "terminal/windows/grids/gridpictures.h"
#include "terminal/windows/grids/tilegeometry.h"
#include "terminal/windows/grids/zkcolgrid.h"
#include "terminal/windows/grids/zktickcontrol.h"

#include <QMutexLocker>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <cstring>

TZKRatePanel::TZKRatePanel(QWidget *Owner)
    : QScrollArea(Owner)
    , m_content(new QWidget)
    , m_upImage(GridPicture(QStringLiteral(":/tick/tick_up")))
    , m_downImage(GridPicture(QStringLiteral(":/tick/tick_down")))
{
    setFrameShape(QFrame::NoFrame);
    // Layout sizes the content itself, because the tiles may need more room than the visible area
    // has.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(0xE0E0E0));
    setPalette(pal);
    setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    m_content->setPalette(pal);
    m_content->setAutoFillBackground(true);
    QFont panelFont = TZKColGrid::GridFont(QStringLiteral("Microsoft Sans Serif"), 8);
    setFont(panelFont);
    setWidget(m_content); // owned by the scroll area from here
    resize(300, 300);
}

TZKRatePanel::~TZKRatePanel() = default;

QByteArray TZKRatePanel::GridClassName() const
{
    return QByteArray(metaObject()->className());
}

QByteArray TZKRatePanel::GetClassResText(const QByteArray &Key, const QByteArray &Default) const
{
    const QByteArray section = GridClassName();
    if (section.isEmpty() || !m_resources)
        return Default;
    return m_resources->GetResource(section, Key, Default);
}

void TZKRatePanel::SetProducts(TProducts *List)
{
    m_products = List;
    LoadProducts();
}

TZKTickControl *TZKRatePanel::Tile(int Index)
{
    // Returns at once when the tiles already exist, as the waiting list is then empty.
    makeTiles();
    if (Index < 0 || Index >= int(m_tiles.size()))
        return nullptr;
    return m_tiles[size_t(Index)];
}

void TZKRatePanel::clearTiles()
{
    for (TZKTickControl *tile : m_tiles) {
        // Later: the tile may be the one whose click led here.
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();
    m_waiting.clear();
    // The index holds positions in the two lists, so it must go with them; a leftover entry would
    // send a tick past the end of a list.
    m_index.clear();
}

void TZKRatePanel::LoadProducts()
{
    clearTiles();
    if (!m_products)
        return;
    {
        // Held while the records are counted and copied. The tiles are built later from the
        // copies, without the lock.
        QMutexLocker productLock(&m_products->Mutex());
        m_waiting.reserve(size_t(m_products->Count()));
        for (int i = 0; i < m_products->Count(); ++i) {
            const TProductItem *product = m_products->Items(i);
            // The tiles were cleared above, so this searches just the entries loaded so far.
            if (!product || IndexOfSymbol(product->Symbol) >= 0)
                continue; // a symbol listed twice gets one tile
            // The position in the waiting list, not i: with products A, A, B the second A is
            // skipped and B, at i = 2, gets index 1.
            const int index = int(m_waiting.size());
            m_waiting.push_back({*product, TTickRec(), false});
            const quint64 key = SymbolKey(product->Symbol.constData(), product->Symbol.size());
            // Key 0 means the symbol has no key; IndexOfSymbol then finds it by comparing names.
            if (key != 0)
                m_index.insert(key, index);
        }
    }
    // An empty list leaves the earlier selection as it was.
    if (!m_waiting.empty())
        m_selectedSymbol = m_waiting.front().Product.Symbol;
    if (isVisible())
        makeTiles();
    else
        Layout();
}

void TZKRatePanel::makeTiles()
{
    if (m_waiting.empty())
        return;
    m_tiles.reserve(m_waiting.size());
    for (const TWaitingTile &waiting : m_waiting) {
        auto *tile = new TZKTickControl(this, m_content);
        tile->InitFromProduct(waiting.Product);
        // Must follow InitFromProduct, which overwrites the last tick with the product's own
        // prices.
        if (waiting.Ticked)
            tile->UpdateTick(waiting.LastTick);
        m_tiles.push_back(tile);
        // A child added to a parent that is already visible stays hidden until it is shown.
        tile->show();
    }
    m_waiting.clear();
    m_waiting.shrink_to_fit();
    Layout();
}

int TZKRatePanel::IndexOfSymbol(const QByteArray &Symbol) const
{
    const quint64 key = SymbolKey(Symbol.constData(), Symbol.size());
    if (key != 0)
        return m_index.value(key, -1);
    // Symbols that do not fit a tick are rare: compare tile by tile.
    for (size_t i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i]->Symbol().compare(Symbol, Qt::CaseInsensitive) == 0)
            return int(i);
    for (size_t i = 0; i < m_waiting.size(); ++i)
        if (m_waiting[i].Product.Symbol.compare(Symbol, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TZKRatePanel::UpdateTick(const TTickRec &Tick)
{
    const quint64 key = TickSymbolKey(Tick.Symbol);
    if (key == 0)
        return;
    const int index = m_index.value(key, -1);
    if (index < 0)
        return;
    // Either all the widgets exist or none does, so one test picks the list that the index refers
    // to.
    if (!m_tiles.empty()) {
        m_tiles[size_t(index)]->UpdateTick(Tick);
        return;
    }
    TWaitingTile &waiting = m_waiting[size_t(index)];
    waiting.LastTick = Tick;
    waiting.Ticked = true;
}

void TZKRatePanel::SetGroupTradable(bool Group)
{
    if (m_groupTradable == Group)
        return;
    m_groupTradable = Group;
    Layout();
}

void TZKRatePanel::Layout()
{
    // Moving the tiles and resizing the content may show or hide a scroll bar, which resizes
    // the visible area and comes back here: the nested call is left out and the layout is
    // repeated here while the width it used is no longer the visible one.
    if (m_layingOut)
        return;
    QScopedValueRollback<bool> layingOut(m_layingOut, true);
    std::vector<bool> tradable(m_tiles.size());
    for (size_t i = 0; i < m_tiles.size(); ++i)
        tradable[i] = m_tiles[i]->CanTrade();
    // A vertical bar that appears narrows the view: two columns of 198 need 396 pixels, so they no
    // longer fit when 384 are left, and the tiles must be placed again. The limit of three passes
    // ends the loop even if the bar keeps coming and going.
    for (int pass = 0; pass < 3; ++pass) {
        const int clientWidth = viewport()->width();
        const std::vector<QPoint> positions = TilePositions(clientWidth, tradable, m_groupTradable);
        int right = 0;
        int bottom = 0;
        for (size_t i = 0; i < m_tiles.size(); ++i) {
            m_tiles[i]->move(positions[i]);
            right = qMax(right, positions[i].x() + TileWidth);
            bottom = qMax(bottom, positions[i].y() + TileHeight);
        }
        // At least as large as the view, so the background fills it, and large enough to scroll to
        // the last tile with a margin below.
        m_content->resize(qMax(clientWidth, right), qMax(viewport()->height(), bottom + TileMargin));
        if (viewport()->width() == clientWidth)
            break;
    }
}

void TZKRatePanel::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    Layout();
}

void TZKRatePanel::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // Also builds the tiles of a list that was loaded while the panel was hidden again.
    makeTiles();
}
