#pragma once

// Helpers shared by the grid tests: a model checker whose findings fail the test instead of
// aborting the program, GBK text, and pixel sampling of a painted grid.
#include "public/gbktext.h"
#include "terminal/windows/grids/zkcolgrid.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QMutex>
#include <QStringList>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace gridtest {

// Runs QAbstractItemModelTester on a model for as long as it lives and collects what it finds.
class ModelCheck final
{
public:
    explicit ModelCheck(QAbstractItemModel *model)
    {
        QMutexLocker lock(&mutex());
        active() = this;
        m_previous = qInstallMessageHandler(&ModelCheck::handler);
        m_tester =
            std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ModelCheck()
    {
        m_tester.reset();
        QMutexLocker lock(&mutex());
        qInstallMessageHandler(m_previous);
        active() = nullptr;
        EXPECT_TRUE(m_failures.isEmpty()) << m_failures.join('\n').toStdString();
    }
    ModelCheck(const ModelCheck &) = delete;
    ModelCheck &operator=(const ModelCheck &) = delete;

    const QStringList &Failures() const { return m_failures; }

private:
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static ModelCheck *&active()
    {
        static ModelCheck *a = nullptr;
        return a;
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        ModelCheck *self = active();
        if (self && context.category && QByteArray(context.category) == "qt.modeltest" && type != QtDebugMsg)
            self->m_failures << message;
        else if (self && self->m_previous)
            self->m_previous(type, context, message);
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_failures;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

inline QByteArray Gbk(const char *utf8)
{
    return ToGbk(QString::fromUtf8(utf8));
}

// The $BBGGRR value of a colour, to compare painted pixels with the grid's colour values.
inline TColor Bgr(const QColor &c)
{
    return FromQColor(c);
}

// The grid painted into an image (the viewport only: cell coordinates as visualRect gives them).
inline QImage PaintedCells(QTableView &view)
{
    return view.viewport()->grab().toImage();
}

// A double click as the window system delivers it: press, release, then the double click.
inline void DoubleClick(QTableView &view, const QPoint &pos)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, pos);
}

} // namespace gridtest
