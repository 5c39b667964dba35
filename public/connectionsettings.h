#pragma once

#include <QString>

// Where a connection goes and through which proxy: the trade line, the price feed and the
// chart-history server all take the same set, filled once from the client configuration.
struct TConnectionSettings
{
    QString Host;
    int Port = 0;
    int ProxyKind = 0; // the firewall type of the login window, 0 for none
    QString ProxyHost;
    int ProxyPort = 0;
    QString ProxyUser;
    QString ProxyPassword;
};
