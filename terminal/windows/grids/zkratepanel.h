#pragma once

#include "public/gfx/tcolor.h"
#include "public/tickrec.h"
#include "terminal/core/records/products.h"
#include "terminal/windows/grids/gridevents.h"

#include <QByteArray>
#include <QHash>
#include <QPixmap>
#include <QScrollArea>

#include <vector>

class TSYSResources;
class TZKTickControl;

// The quote tiles: the quote board's alternative, one tile per product in a scrolling panel,
// laid out in as many columns of 198 pixels as the width holds. The owner feeds it the product
// list once and the ticks, and connects the same events as on the board:
//
//     panel->SetSYSResources(&AppDM->Resources());
//     connect(panel, &TZKRatePanel::OnSymbolSelected, this, &TfrmExplorer::HandleSymbolSelected);
//     connect(panel, &TZKRatePanel::OnSymbolTrade, this, &TfrmExplorer::HandleSymbolTrade);
//     panel->SetProducts(&AppDM->Products());
//     panel->SetGroupTradable(false);
//     ... for every tick: panel->UpdateTick(tick);
//
// The events carry the clicked tile as sender. The tiles keep copies of their products, so a
// product push that replaces the list leaves them showing the symbols they were loaded with.
//
// A panel that is not shown keeps only those copies and the last tick of each symbol: the tile
// widgets are made when the panel is first shown (or a tile is asked for), so a login with
// thousands of products builds none while the board is the view on screen.
class TZKRatePanel final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKRatePanel)

public:
    explicit TZKRatePanel(QWidget *Owner = nullptr);
    ~TZKRatePanel() override;

    TProducts *Products() const { return m_products; }
    void SetProducts(TProducts *List);
    // One tile per distinct symbol in product order; the first tile's symbol becomes the
    // selected one (no event). The widgets wait for the panel to be shown.
    void LoadProducts();
    // The first tile of the symbol without regard to case; -1 when none.
    int IndexOfSymbol(const QByteArray &Symbol) const;
    void UpdateTick(const TTickRec &Tick);
    void Layout();

    // Tiles, made or waiting to be made.
    int TileCount() const { return int(m_tiles.empty() ? m_waiting.size() : m_tiles.size()); }
    // Makes the tiles when they are still waiting.
    TZKTickControl *Tile(int Index);
    // Whether the tile widgets exist.
    bool TilesMade() const { return !m_tiles.empty(); }

    QByteArray SelectedSymbol() const { return m_selectedSymbol; }
    void SetSelectedSymbol(const QByteArray &Symbol) { m_selectedSymbol = Symbol; }

    // In the two-column layout: tradable tiles in the first column, the others in the second.
    bool GroupTradable() const { return m_groupTradable; }
    void SetGroupTradable(bool Group);

    TSYSResources *SYSResources() const { return m_resources; }
    void SetSYSResources(TSYSResources *Resources) { m_resources = Resources; }
    QByteArray GridClassName() const;
    // Key in the section GridClassName of the text table; Default without a table.
    QByteArray GetClassResText(const QByteArray &Key, const QByteArray &Default) const;

    const QPixmap &UpImage() const { return m_upImage; }
    const QPixmap &DownImage() const { return m_downImage; }

    // Kept for the owner's settings; the tiles do not use them.
    bool FlickerActive = true;
    TColor FlickerDownColor = 0x0000FF;
    TColor FlickerUpColor = 0xFF0000;

    // The widget that holds the tiles.
    QWidget *Content() const { return m_content; }

signals:
    void OnSymbolSelected(QObject *Sender, const QByteArray &Symbol);
    void OnSymbolTrade(QObject *Sender, const QByteArray &Symbol, TTradeType TradeType);
    void OnSymbolNewChart(QObject *Sender, const QByteArray &Symbol);

protected:
    // Resizes of the visible area lay the tiles out again.
    void resizeEvent(QResizeEvent *event) override;
    // The first show makes the tiles.
    void showEvent(QShowEvent *event) override;

private:
    // What a tile is made from when the panel is first shown.
    struct TWaitingTile
    {
        TProductItem Product;
        TTickRec LastTick;
        bool Ticked = false;
    };

    void clearTiles();
    void makeTiles();

    QWidget *m_content;
    std::vector<TZKTickControl *> m_tiles; // children of m_content
    std::vector<TWaitingTile> m_waiting;   // until the tiles are made
    QHash<quint64, int> m_index;           // symbol key to its tile
    TProducts *m_products = nullptr;
    TSYSResources *m_resources = nullptr;
    QByteArray m_selectedSymbol;
    bool m_groupTradable = true;
    bool m_layingOut = false;
    QPixmap m_upImage;
    QPixmap m_downImage;
};
