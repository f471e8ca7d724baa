#pragma once

// The core drivers' part of start-up and clean-up: the PNG format loader
// joins the image loaders and the PNG saver the end of the saver table.
// Start-up calls the registration before it loads any image.

void register_core_driver_types();
void unregister_core_driver_types();
