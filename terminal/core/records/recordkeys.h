#pragma once

// The broker lists compare their keys with the shared symbol comparison.
#include "public/symbolkey.h"

#include <QByteArray>
