// Sample of what tests/idioms/check_dialogs.py must find: read by the check, never compiled. The
// first block runs dialogs through holders (passes); each function of the second block runs one
// outside (twelve faults).
template <class T, class... A> TDialogPtr<T> MakeDialog(A &&...args);
struct TfrmBaseDlgEx
{
    template <class T, class... A> static TDialogPtr<T> Create(A &&...args);
};
TDialogPtr<QMessageBox> MakeBox(QWidget *owner);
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
int Application(int argc, char **argv)
{
    QApplication app(argc, argv);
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
