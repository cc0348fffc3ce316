#include "app/tmApp.h"

wxIMPLEMENT_APP(tmApp);
