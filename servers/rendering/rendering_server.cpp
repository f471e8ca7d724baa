#include "servers/rendering/rendering_server.h"

RenderingServer *RenderingServer::singleton = nullptr;
