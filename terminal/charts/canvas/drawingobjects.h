#pragma once

struct PaneDrawing;
struct XXLine;

// The user's analysis objects of a pane (trend lines, arcs, golden sections, percentage lines,
// Fibonacci time zones, speed resistance lines, Gann angles, texts), anchored to bars and
// prices so that they move with scrolling and rescaling. Drawn inside the plot only.
class DrawingObjects final
{
public:
    static void Draw(PaneDrawing &pane);
    static void DrawOne(PaneDrawing &pane, const XXLine &object);
};
