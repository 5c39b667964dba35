// Sample of what tests/idioms/check_qobject_copy.py must find: read by the check, never compiled.
// Six QObject classes; three do not say Q_DISABLE_COPY_MOVE for themselves.
class TSays final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSays)
};
// Another class's name does not count.
class TSaysAnother : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSays)
};
struct TForgot : QObject
{
    Q_OBJECT
};
// The outer class's macro is not the nested class's.
class TOuter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOuter)

    class TInner : public QObject
    {
        Q_OBJECT
    };
};
// A plain class holding a QObject class is no QObject class itself.
struct THolder
{
    class TNested : public QObject
    {
        Q_OBJECT
        Q_DISABLE_COPY_MOVE(TNested)
    };
};
// class TInComment : public QObject { Q_OBJECT };
