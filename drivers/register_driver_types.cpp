#include "drivers/register_driver_types.h"

#include "core/io/image_loader.h"
#include "core/io/resource_saver.h"
#include "drivers/png/image_loader_png.h"
#include "drivers/png/resource_saver_png.h"

namespace register_driver_types_local {

// Held from registration to clean-up.
Ref<ImageLoaderPNG> image_loader_png;
Ref<ResourceSaverPNG> resource_saver_png;

} // namespace register_driver_types_local

void register_core_driver_types() {
	using namespace register_driver_types_local;
	image_loader_png.instantiate();
	ImageLoader::add_image_format_loader(image_loader_png);

	resource_saver_png.instantiate();
	ResourceSaver::add_resource_format_saver(resource_saver_png);
}

void unregister_core_driver_types() {
	using namespace register_driver_types_local;
	if (image_loader_png.is_valid()) {
		ImageLoader::remove_image_format_loader(image_loader_png);
		image_loader_png.unref();
	}
	if (resource_saver_png.is_valid()) {
		ResourceSaver::remove_resource_format_saver(resource_saver_png);
		resource_saver_png.unref();
	}
}
