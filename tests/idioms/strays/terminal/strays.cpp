// Sample of what tests/idioms/check_dialogs.py must find: read by the check, never compiled. The
// first block runs dialogs through holders (passes); each function of the second block runs one
// outside (nineteen faults).
template <class T, class... A> TDialogPtr<T> MakeDialog(A &&...args);
struct TfrmBaseDlgEx
{
    template <class T, class... A> static TDialogPtr<T> Create(A &&...args);
};
TDialogPtr<QMessageBox> MakeBox(QWidget *owner);
template <class T> TDialogPtr<T> Wrapped(QWidget *o)
{
    TDialogPtr<T> dialog(new T(o)); // a variable: its name makes no factory
    return dialog;
}
// box.exec(); in a comment and "d->exec()" in a string are no runs.
const char *text = "d->exec()";

void Made(QWidget *o)
{
    auto d = MakeDialog<TA>(o);
    const int r = d->exec();
}
void Created(QWidget *o)
{
    auto d = TfrmBaseDlgEx::Create<TA>(o);
    d->exec();
}
void Returned(QWidget *o)
{
    MakeBox(o)->exec();
}
void Handed(TDialogPtr<QMessageBox> box)
{
    box->exec();
}
void Kept(QWidget *o)
{
    auto box = MakeBox(o);
    box->exec();
}
QDialog *shown; // the file's own variable, hidden inside the function below
void Hidden(QWidget *o)
{
    auto shown = MakeBox(o);
    shown->exec();
}
int Application(int argc, char **argv)
{
    QApplication app(argc, argv);
    return app.exec();
}
struct TfrmPick : TfrmBaseDlgEx
{
    static int Run(QWidget *o);
};
int TfrmPick::Run(QWidget *o)
{
    auto d = Create<TfrmPick>(o); // the factory its base declares, called from a member
    return d->exec() + TfrmPick::Create<TfrmPick>(o)->exec();
}
class TOwnApplication final : public QApplication
{};
int OwnApplication(int argc, char **argv)
{
    TOwnApplication app(argc, argv);
    return app.exec();
}

void StackBox(QWidget *o)
{
    QMessageBox box(QMessageBox::Critical, "t", "x", QMessageBox::Ok, o);
    box.exec();
}
void MadeUnique(QWidget *o)
{
    auto d = std::make_unique<QMessageBox>(o);
    d->exec();
}
void Unique(QWidget *o)
{
    std::unique_ptr<QDialog> d(new QDialog(o));
    d->exec();
}
void RawAuto(QWidget *o)
{
    auto *d = new QDialog(o);
    d->exec();
}
void Raw(QWidget *o)
{
    QDialog *d = new QDialog(o);
    d->exec();
}
int TA::Self()
{
    return exec();
}
void Guarded(QWidget *o)
{
    QPointer<QDialog> d = new QDialog(o);
    d->exec();
}
void Temporary(QWidget *o)
{
    QDialog(o).exec();
}
void Unwrapped(QWidget *o)
{
    auto d = MakeDialog<TA>(o);
    d.get()->exec();
}
void Shadowed(QWidget *o)
{
    auto d = MakeDialog<TA>(o);
    {
        QDialog d(o);
        d.exec();
    }
}
void Warned(QWidget *o)
{
    QMessageBox::warning(o, "t", "x");
}
QString Asked(QWidget *o)
{
    return QFileDialog::getOpenFileName(o);
}
// A factory's name on another class that hands back a raw pointer.
struct TOther
{
    static QDialog *Create(QWidget *o);
};
void OtherCreate(QWidget *o)
{
    TOther::Create(o)->exec();
}
void OtherCreateKept(QWidget *o)
{
    auto d = TOther::Create(o);
    d->exec();
}
// A holder of the same name in another function, and in a block already closed.
void Opened(QWidget *o)
{
    auto m_dlg = MakeDialog<TA>(o);
    m_dlg->show();
}
void Member()
{
    m_dlg->exec();
}
void ClosedBlock(QWidget *o, QDialog *d)
{
    {
        auto d = MakeDialog<TA>(o);
        d->show();
    }
    d->exec();
}
// A modal loop made by hand around a dialog held by nothing.
void Looped(QWidget *o)
{
    auto *d = new QDialog(o);
    d->show();
    QEventLoop loop;
    QObject::connect(d, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec();
}
// A stack dialog whose class name ends like an application's.
class TfrmApplication final : public QDialog
{};
void Applied(QWidget *o)
{
    TfrmApplication form(o);
    form.exec();
}
// A function named like a holder variable elsewhere, handing back a raw pointer.
QDialog *dialog(QWidget *o);
void NamedLikeAHolder(QWidget *o)
{
    dialog(o)->exec();
}
