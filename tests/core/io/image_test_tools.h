#pragma once

// Outside judges for the image tests: Pillow through the system Python and
// ImageMagick's convert (pngcheck is found with tool_available), run on files
// in a temporary directory, and small helpers for making test images. Each
// finder answers null when its tool is missing, and the tests that need it
// skip themselves.

#include "core/io/image.h"

#include "tool_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace image_test_tools {

// An image holding the given bytes.
inline Image make_bytes(int p_width, int p_height, Image::Format p_format, std::initializer_list<uint8_t> p_bytes) {
	Vector<uint8_t> data;
	for (uint8_t b : p_bytes) {
		data.push_back(b);
	}
	return Image(p_width, p_height, false, p_format, data);
}

// The whole data array, mipmaps included.
inline std::vector<uint8_t> bytes_of(const Image &p_img) {
	return std::vector<uint8_t>(p_img.ptr(), p_img.ptr() + p_img.get_data_size());
}

// Seeded random bytes over the whole data array.
inline void random_fill(Image &r_img, uint32_t p_seed) {
	TestRandom rng(p_seed);
	uint8_t *w = r_img.ptrw();
	for (int64_t i = 0; i < r_img.get_data_size(); i++) {
		w[i] = uint8_t(rng.bits());
	}
}

// The system Python when it has Pillow, else null.
inline const char *pillow_python() {
	static const char *found = []() -> const char * {
		for (const char *candidate : { "/usr/bin/python3", "python3" }) {
			if (run_tool(std::string(candidate) + " -c \"import PIL.Image\"", "", nullptr)) {
				return candidate;
			}
		}
		return nullptr;
	}();
	return found;
}

// ImageMagick's convert (the Debian program itself), else null.
inline const char *imagemagick_convert() {
	static const char *found = []() -> const char * {
		std::string out;
		if (run_tool("/usr/bin/convert -version", "", &out) && out.find("ImageMagick") != std::string::npos) {
			return "/usr/bin/convert";
		}
		return nullptr;
	}();
	return found;
}

// A directory that removes itself and what it holds.
class TempDir {
public:
	TempDir() {
		char path[] = "/tmp/quarn_image_XXXXXX";
		if (mkdtemp(path)) {
			dir = path;
		}
	}
	~TempDir() {
		if (!dir.empty()) {
			run_tool("rm -rf '" + dir + "'", "", nullptr);
		}
	}
	TempDir(const TempDir &) = delete;
	TempDir &operator=(const TempDir &) = delete;

	bool ok() const { return !dir.empty(); }
	std::string path(const std::string &p_name) const { return dir + "/" + p_name; }

private:
	std::string dir;
};

inline bool write_file(const std::string &p_path, const uint8_t *p_data, size_t p_size) {
	std::ofstream f(p_path, std::ios::binary);
	f.write(reinterpret_cast<const char *>(p_data), std::streamsize(p_size));
	return bool(f);
}

inline bool write_file(const std::string &p_path, const std::string &p_text) {
	return write_file(p_path, reinterpret_cast<const uint8_t *>(p_text.data()), p_text.size());
}

inline std::vector<uint8_t> read_file(const std::string &p_path) {
	std::ifstream f(p_path, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline Vector<uint8_t> to_vector(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> v;
	v.resize(int64_t(p_bytes.size()));
	for (size_t i = 0; i < p_bytes.size(); i++) {
		v.set(int64_t(i), p_bytes[i]);
	}
	return v;
}

inline std::vector<uint8_t> to_std(const Vector<uint8_t> &p_bytes) {
	return std::vector<uint8_t>(p_bytes.ptr(), p_bytes.ptr() + p_bytes.size());
}

// Runs a Python program with Pillow; its output, or "" with r_ok false.
inline std::string run_pillow(const TempDir &p_dir, const std::string &p_program, bool &r_ok) {
	const std::string script = p_dir.path("script.py");
	write_file(script, p_program);
	std::string out;
	r_ok = run_tool(std::string(pillow_python()) + " " + script, "", &out);
	return out;
}

} // namespace image_test_tools
