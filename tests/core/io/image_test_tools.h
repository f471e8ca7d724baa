#pragma once

// Outside judges for the image tests: Pillow through the system Python,
// ImageMagick's convert and pngcheck, run on files in a temporary directory.
// Each finder answers null (or false) when its tool is missing, and the tests
// that need it skip themselves.

#include "core/io/image.h"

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
	std::mt19937 rng(p_seed);
	uint8_t *w = r_img.ptrw();
	for (int64_t i = 0; i < r_img.get_data_size(); i++) {
		w[i] = uint8_t(rng());
	}
}

// Runs a shell command; its standard output (and error output) in r_output,
// the exit status as the result (-1 when it could not run).
inline int run(const std::string &p_command, std::string *r_output = nullptr) {
	FILE *pipe = popen((p_command + " 2>&1").c_str(), "r");
	if (!pipe) {
		return -1;
	}
	std::string out;
	char buffer[4096];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
		out.append(buffer, got);
	}
	const int status = pclose(pipe);
	if (r_output) {
		*r_output = out;
	}
	return status;
}

// The system Python when it has Pillow, else null.
inline const char *pillow_python() {
	static const char *found = []() -> const char * {
		for (const char *candidate : { "/usr/bin/python3", "python3" }) {
			if (run(std::string(candidate) + " -c \"import PIL.Image\"") == 0) {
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
		if (run("/usr/bin/convert -version", &out) == 0 && out.find("ImageMagick") != std::string::npos) {
			return "/usr/bin/convert";
		}
		return nullptr;
	}();
	return found;
}

inline bool has_pngcheck() {
	static const bool found = run("command -v pngcheck") == 0;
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
			run("rm -rf '" + dir + "'");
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
	r_ok = run(std::string(pillow_python()) + " " + script, &out) == 0;
	return out;
}

} // namespace image_test_tools
