#pragma once

// The products of the window benchmarks: "SYM000" …, five decimals, a lot of 100,000.
#include "bench/pricewalk.h"
#include "terminal/core/records/products.h"

namespace vlmbench {

// Adds the I-th product, trading; a benchmark sets what else it needs on the item returned.
inline TProductItem *AddProduct(TProducts &Products, int I)
{
    TProductItem *p = Products.Add();
    p->Symbol = symbolName(I);
    p->sName = "Product " + QByteArray::number(I);
    p->State = 1;
    p->Digit = 5;
    p->dUnit = 0.00001;
    p->DAmount = 100000;
    return p;
}

} // namespace vlmbench
