#pragma once

#include "public/gbktext.h"
#include "terminal/charts/control/gp.h"
#include "terminal/charts/data/indicators.h"
#include "terminal/charts/formula/gs.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <vector>

// A chart control inside a shown window (the control draws only with a visible parent), with
// bars made by hand: open = close = 100 + b, high one above, low one below, dates from
// 2024-01-01 (day of the month wrapping at 28) and times 0930 + b % 30 minutes.
class ChartFixture : public ::testing::Test
{
protected:
    ChartFixture(int width = 743, int height = 406)
    {
        host.resize(width + 50, height + 50);
        gp = new TGP(&host);
        gp->setGeometry(0, 0, width, height);
        host.show();
    }

    void LoadBars(int count)
    {
        std::vector<double> date, time, open, high, low, close;
        for (int b = 0; b < count; ++b) {
            date.push_back(20240000 + (1 + (b / 28) % 12) * 100 + 1 + b % 28);
            time.push_back(930 + b % 30);
            open.push_back(100 + b);
            high.push_back(101 + b);
            low.push_back(99 + b);
            close.push_back(100 + b);
        }
        gp->LoadSeries("date", date.data(), count, false);
        gp->LoadSeries("time", time.data(), count, false);
        gp->LoadSeries("open", open.data(), count, false);
        gp->LoadSeries("high", high.data(), count, false);
        gp->LoadSeries("low", low.data(), count, false);
        gp->LoadSeries("close", close.data(), count, true);
    }

    // Definitions: MA and BOLL over the price pane, the others in panes of their own.
    static std::unique_ptr<TIndicators> Definitions(const std::vector<QByteArray> &separate = {"MACD", "KDJ", "RSI"})
    {
        auto gbk = [](const QByteArray &utf8) { return ToGbk(QString::fromUtf8(utf8)); };
        auto list = std::make_unique<TIndicators>();
        list->AddFromText("MA", gbk("TECHWIN:=0;\r\nTECHGROUP:=趋向类指标;\r\nMA5:MA(CLOSE,5);\r\n"));
        list->AddFromText("BOLL", gbk("TECHWIN:=0;\r\nTECHGROUP:=压力支撑指标;\r\nMID:MA(CLOSE,20);\r\n"));
        for (const QByteArray &name : separate)
            list->AddFromText(name, gbk("TECHWIN:=1;\r\nTECHGROUP:=其他指标;\r\n" + name + "X:CLOSE-OPEN;\r\n"));
        return list;
    }

    QWidget host;
    TGP *gp = nullptr; // owned by host
};
