#pragma once

#include <QString>

// Opens a web address in the user's browser (CompleteURL puts "http://" in front of an address
// without "http"). An empty address does nothing; the outcome is not reported.
void OpenURL(const QString &address);
