#pragma once

// The order dialogs against a real trading session connected over 127.0.0.1 to the scriptable
// peer: what a dialog sends arrives at the peer as the decoded record, and order results come
// back as the server's pushes.
#include "public/gbktext.h"
#include "public/serializer.h"
#include "terminal/windows/base/frmbasedlgex.h"
#include "tests/terminal/core/clienttradingfixture.h"
#include "tests/terminal/windows/orders/drawntext.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace vlmtest {

class OrderDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.connect());
        rig.customer.UnitSize = 10000; // lot scale 0.1
        rig.customer.Leverage = 100;
        rig.customer.DefaultQty = 10;
        addProduct(gold());
        env.Resources = &rig.resources;
        env.TickStore = &rig.ticks;
        env.Products = &rig.products;
        env.Customer = &rig.customer;
        env.Session = &rig.session;
    }

    // Gold: 2 decimals, points of 0.01, 100 ounces a lot.
    static TProductItem gold()
    {
        TProductItem p;
        p.Symbol = "XAUUSD";
        p.sName = ToGbk(QStringLiteral("黄金"));
        p.Digit = 2;
        p.dUnit = 0.01;
        p.DAmount = 100;
        p.Bid = 4892.78;
        p.Ask = 4893.20;
        p.StopPips = 500;
        p.LimitPips = 500;
        p.HangPips = 300;
        p.Rate = 1;
        p.MRate = 4893;
        p.FMrgRate = 1;
        p.State = 1;
        p.itype = 1;
        return p;
    }

    TProductItem &addProduct(const TProductItem &p)
    {
        TProductItem *item = rig.products.Add();
        *item = p;
        return *item;
    }

    TProductItem &product(const QByteArray &symbol)
    {
        TProductItem *p = rig.products.FindItem(symbol);
        EXPECT_NE(p, nullptr);
        return *p;
    }

    // The records the peer received with Code, decoded.
    QList<TCustBillItem> sent(quint16 code, int wantAtLeast = 0)
    {
        if (wantAtLeast > 0)
            TestPeer::waitUntil([&] { return rig.received(code).size() >= wantAtLeast; }, 10000);
        else
            EXPECT_TRUE(rig.flush());
        QList<TCustBillItem> out;
        for (const TradePacket &p : rig.received(code)) {
            TCustBillItem b;
            TSerializer s;
            qsizetype used = 0;
            EXPECT_TRUE(s.ReadObjectFromBuf(&b, p.payload.constData(), p.payload.size(), used));
            out.append(b);
        }
        return out;
    }

    // A pushed order result, handled by the session before this returns.
    bool pushResult(quint16 code, const QByteArray &billId, double price, qint16 status, quint16 error = 0)
    {
        return rig.push(code, orderResult(billId, price, status, error));
    }

    void addText(const QByteArray &key, const QString &text)
    {
        rig.resources.AddResource(QByteArray(), key, ToGbk(text), true);
    }

    // A picture of a window, kept for a person to look at in the build folder's artefacts
    // (artefacts/orders/Name.png), and handed back for the test to read.
    static QImage grab(QWidget *w, const QString &name)
    {
        const QString dir = QStringLiteral(VLM_BINARY_DIR "/artefacts/orders");
        EXPECT_TRUE(QDir().mkpath(dir)) << dir.toStdString();
        const QImage picture = w->grab().toImage();
        const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(picture.save(file)) << file.toStdString();
        return picture;
    }

    TradingRig rig;
    TDlgEnv env;
};

} // namespace vlmtest
