#pragma once

#include "terminal/windows/orders/orderrules.h"

#include <QComboBox>

// The quantity list of an order dialog: each entry shows lots and keeps its whole quantity
// units as item data, so the order carries exactly the units the user chose (the text "0.2"
// may stand for 15 units at a lot scale of 0.01).
class TQuantityCombo final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQuantityCombo)

public:
    explicit TQuantityCombo(QWidget *parent = nullptr);

    // Replaces the entries without raising the change signals; nothing is selected.
    void SetEntries(const QList<TQuantityEntry> &Entries);
    // Selects the entry of Units, else the first entry; signals are not raised.
    void SelectUnits(int Units);
    // The chosen entry's units; 0 when nothing is chosen.
    int Units() const;
    // The chosen quantity in lots.
    double Lots(double LotScale) const { return Units() * LotScale; }
};
