#include "public/programfiles.h"
