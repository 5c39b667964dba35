#pragma once

#include <QPointer>

#include <utility>

// Holds a modal dialog for one showing. Run the dialog through the holder and check the holder
// again after exec() returns: a nested event loop may delete the dialog's parent (a push that
// closes the window, a timer), and the parent deletes its children. The holder then finds the
// dialog gone and deletes nothing; a stack dialog or a std::unique_ptr would delete it twice.
//
//     auto dialog = MakeDialog<TAddStr>(owner);
//     const int result = dialog->exec();
//     if (!dialog || result != QDialog::Accepted)
//         return false;              // gone or cancelled: neither the dialog nor owner is touched
//     input.Text = dialog->Text();
template <class T> class TDialogPtr final
{
public:
    TDialogPtr() = default;
    explicit TDialogPtr(T *dialog) : m_dialog(dialog) {}
    TDialogPtr(TDialogPtr &&other) noexcept : m_dialog(std::exchange(other.m_dialog, nullptr)) {}
    TDialogPtr &operator=(TDialogPtr &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_dialog = std::exchange(other.m_dialog, nullptr);
        }
        return *this;
    }
    TDialogPtr(const TDialogPtr &) = delete;
    TDialogPtr &operator=(const TDialogPtr &) = delete;
    ~TDialogPtr() { reset(); }

    T *get() const { return m_dialog.data(); }
    T *operator->() const { return m_dialog.data(); }
    T &operator*() const { return *m_dialog; }
    explicit operator bool() const { return !m_dialog.isNull(); }
    void reset()
    {
        delete m_dialog.data();
        m_dialog = nullptr;
    }

private:
    QPointer<T> m_dialog;
};

// Builds a dialog (its parent among Args) held for one showing.
template <class T, class... A> TDialogPtr<T> MakeDialog(A &&...args)
{
    return TDialogPtr<T>(new T(std::forward<A>(args)...));
}
