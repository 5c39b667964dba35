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

// The connection settings as a connection keeps them, under the names the rest of the terminal
// reads and writes; the transport and the price feed both hold them, so both take a set the same
// way.
class TConnectionFields
{
public:
    QString RemoteHost;
    int RemotePort = 0;
    int FirewallType = 0; // 0: none
    QString FirewallHost;
    int FirewallPort = 0;
    QString FirewallUser;
    QString FirewallPassword;

    void SetConnection(const TConnectionSettings &Settings)
    {
        RemoteHost = Settings.Host;
        RemotePort = Settings.Port;
        FirewallType = Settings.ProxyKind;
        FirewallHost = Settings.ProxyHost;
        FirewallPort = Settings.ProxyPort;
        FirewallUser = Settings.ProxyUser;
        FirewallPassword = Settings.ProxyPassword;
    }
    TConnectionSettings Connection() const
    {
        return {RemoteHost, RemotePort, FirewallType, FirewallHost, FirewallPort, FirewallUser, FirewallPassword};
    }
};
