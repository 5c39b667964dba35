// Found first on the include path of a library without widgets: every header of this Qt module
// includes this one, so any spelling of its include stops the build here.
#error "a widget header in a library without widgets"
