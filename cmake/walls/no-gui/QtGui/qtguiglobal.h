// Found first on the include path of a library limited to Qt Core and Network: every header of
// Qt Gui includes this one, so any spelling of its include stops the build here.
#error "a Qt Gui header in a library limited to Qt Core and Network"
