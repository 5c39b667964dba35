#pragma once

class QWidget;

// Windows are laid out at fixed places for their Chinese captions; a translated caption is often
// longer. This grows every label, check box and button of Form whose caption is wider than the
// widget into the free room beside it: to the right up to the next widget on its line (or the
// edge of its parent), then to the left, where a label then keeps its text against its field.
// Nothing moves past a neighbour and nothing leaves the window; a caption that still does not fit
// keeps all the room there is.
void FitCaptions(QWidget *Form);
