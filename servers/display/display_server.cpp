#include "servers/display/display_server.h"

DisplayServer *DisplayServer::singleton = nullptr;
