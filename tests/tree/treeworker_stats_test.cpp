#include "tree/treeworker.h"
