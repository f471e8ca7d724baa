#include "core/io/remote_filesystem_client.h"

#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/ip.h"
#include "core/io/stream_peer_socket.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/ustring_error.h"
#include "core/variant/vformat.h"

#include <climits>

namespace remote_filesystem_client_local {

const char *const CACHE_FILE = "remote_filesystem.cache";
const char *const FILES_FOLDER = "remote_filesystem_files";
const char *const HEADER = "QRFS";
constexpr uint32_t PROTOCOL_VERSION = 1;
constexpr int PASSWORD_LENGTH = 32;

} // namespace remote_filesystem_client_local

bool RemoteFilesystemClient::_is_safe_relative_path(const String &p_path) {
	if (p_path.is_empty() || p_path.is_absolute_path() || p_path.find_char('\\') != -1) {
		return false;
	}
	const PackedStringArray parts = p_path.split("/");
	for (const String &part : parts) {
		if (part == "..") {
			return false;
		}
	}
	return true;
}

bool RemoteFilesystemClient::_has_cache_path() const {
	return !cache_root.is_empty();
}

Vector<RemoteFilesystemClient::CachedFileRecord> RemoteFilesystemClient::_read_cache_file() {
	Vector<CachedFileRecord> records;
	const String path = cache_root.path_join(remote_filesystem_client_local::CACHE_FILE);
	Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
	if (f.is_null()) {
		return records; // No index yet.
	}
	if (f->get_line().to_int() != 1) {
		return records; // Another version: not ours to read.
	}

	const String files_dir = cache_root.path_join(remote_filesystem_client_local::FILES_FOLDER);
	while (!f->eof_reached()) {
		const PackedStringArray parts = f->get_line().split("::");
		if (parts.size() != 3) {
			break;
		}
		CachedFileRecord record;
		record.path = parts[0];
		record.server_time = uint64_t(parts[1].to_int());
		record.local_time = uint64_t(parts[2].to_int());
		if (!_is_safe_relative_path(record.path)) {
			continue;
		}
		const String file = files_dir.path_join(record.path);
		if (!FileAccess::exists(file)) {
			continue; // Gone.
		}
		if (FileAccess::get_modified_time(file) != record.local_time) {
			// Changed since it was stored: ask for it again.
			DirAccess::remove_absolute(file);
			continue;
		}
		records.push_back(record);
	}
	return records;
}

Error RemoteFilesystemClient::_store_file(const String &p_path, const Vector<uint8_t> &p_content, uint64_t &r_local_time) {
	r_local_time = 0;
	const String full_path = cache_root.path_join(remote_filesystem_client_local::FILES_FOLDER).path_join(p_path);
	const String base_dir = full_path.get_base_dir();
	if (!created_dirs.has(base_dir)) {
		DirAccess::make_dir_recursive_absolute(base_dir);
		created_dirs.insert(base_dir);
	}

	Ref<FileAccess> f = FileAccess::open(full_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Unable to open file for writing to remote filesystem cache: '%s'.", p_path));
	f->store_buffer(p_content.ptr(), uint64_t(p_content.size()));
	const Error err = f->get_error();
	if (err != OK) {
		return err;
	}
	f->close();
	r_local_time = FileAccess::get_modified_time(full_path);
	return OK;
}

Error RemoteFilesystemClient::_delete_cached_file(const String &p_path) {
	return DirAccess::remove_absolute(cache_root.path_join(remote_filesystem_client_local::FILES_FOLDER).path_join(p_path));
}

Error RemoteFilesystemClient::_store_cache_file(const Vector<CachedFileRecord> &p_records) {
	const String path = cache_root.path_join(remote_filesystem_client_local::CACHE_FILE);
	const String base_dir = path.get_base_dir();
	const Error err = DirAccess::make_dir_recursive_absolute(base_dir);
	ERR_FAIL_COND_V_MSG(err != OK && err != ERR_ALREADY_EXISTS, err, vformat("Unable to create base directory to store cache file: '%s'.", base_dir));

	Ref<FileAccess> f = FileAccess::open(path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Unable to open the remote cache file for writing: '%s'.", path));
	f->store_line(itos(1));
	for (const CachedFileRecord &record : p_records) {
		f->store_line(record.path + "::" + String::num_uint64(record.server_time) + "::" + String::num_uint64(record.local_time));
	}
	return OK;
}

void RemoteFilesystemClient::_report_files_dir(String &r_path) const {
	r_path = cache_root.path_join(remote_filesystem_client_local::FILES_FOLDER);
}

Error RemoteFilesystemClient::synchronize(const String &p_host, int p_port, const String &p_password, String &r_cache_path) {
	const Error err = _synchronize_with_server(p_host, p_port, p_password, r_cache_path);
	created_dirs.clear();
	cache_root = String();
	return err;
}

Error RemoteFilesystemClient::_synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path) {
	// The cache as an absolute path; made first when it is not there, so
	// that nothing lands in the current directory instead.
	cache_root = r_cache_path;
	{
		Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		if (dir->change_dir(cache_root) != OK) {
			DirAccess::make_dir_recursive_absolute(cache_root);
			const Error err = dir->change_dir(cache_root);
			ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Unable to open the remote filesystem cache directory: '%s'.", cache_root));
		}
		cache_root = dir->get_current_dir();
	}

	const IPAddress ip = IP::address_or_resolve(p_host);
	ERR_FAIL_COND_V_MSG(!ip.is_valid(), ERR_INVALID_PARAMETER, vformat("Unable to resolve remote filesystem server hostname: '%s'.", p_host));
	print_verbose(vformat("Remote Filesystem: Connecting to host %s, port %d.", String(ip), p_port));

	Ref<StreamPeerTCP> tcp_client;
	tcp_client.instantiate();
	Error err = tcp_client->connect_to_host(ip, p_port);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Unable to open connection to remote file server (%s, port %d) failed.", p_host, p_port));

	while (tcp_client->get_status() == StreamPeerTCP::STATUS_CONNECTING) {
		tcp_client->poll();
		OS::get_singleton()->delay_usec(100);
	}
	if (tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
		ERR_FAIL_V_MSG(ERR_CANT_CONNECT, vformat("Connection to remote file server (%s, port %d) failed.", p_host, p_port));
	}

	// Who we are: header, protocol version, password, tags.
	print_verbose("Remote Filesystem: Connection OK.");
	print_verbose("Remote Filesystem: Sending header");
	tcp_client->put_data(reinterpret_cast<const uint8_t *>(remote_filesystem_client_local::HEADER), 4);
	tcp_client->put_u32(remote_filesystem_client_local::PROTOCOL_VERSION);

	print_verbose("Remote Filesystem: Sending password");
	uint8_t password[remote_filesystem_client_local::PASSWORD_LENGTH] = {};
	for (int i = 0; i < remote_filesystem_client_local::PASSWORD_LENGTH && i < p_password.length(); i++) {
		password[i] = uint8_t(p_password[i] & 0xFF);
	}
	tcp_client->put_data(password, remote_filesystem_client_local::PASSWORD_LENGTH);

	print_verbose("Remote Filesystem: Tags.");
	Vector<String> tags;
	tags.push_back(OS::get_singleton()->get_name().to_lower());
	if (OS::get_singleton()->get_preferred_texture_format() == 0) {
		tags.push_back("bptc");
		tags.push_back("s3tc");
	} else {
		tags.push_back("etc2");
		tags.push_back("astc");
	}
	tcp_client->put_u32(uint32_t(tags.size()));
	for (const String &tag : tags) {
		tcp_client->put_utf8_string(tag);
	}

	// What we hold, with the server's times, compressed.
	print_verbose("Remote Filesystem: Sending file list");
	const Vector<CachedFileRecord> local_records = _read_cache_file();
	if (local_records.size() > 0) {
		String list;
		for (const CachedFileRecord &record : local_records) {
			list += record.path + "::" + String::num_uint64(record.server_time) + "\n";
		}
		const CharString list_utf8 = list.utf8();
		Vector<uint8_t> compressed;
		compressed.resize(Compression::get_max_compressed_buffer_size(list_utf8.length(), Compression::MODE_ZSTD));
		const int64_t compressed_size = Compression::compress(compressed.ptrw(), reinterpret_cast<const uint8_t *>(list_utf8.get_data()), list_utf8.length(), Compression::MODE_ZSTD);
		compressed.resize(compressed_size > 0 ? compressed_size : 0);
		tcp_client->put_u32(uint32_t(list_utf8.length()));
		tcp_client->put_u32(uint32_t(compressed.size()));
		tcp_client->put_data(compressed.ptr(), int(compressed.size()));
	} else {
		tcp_client->put_u32(0);
	}

	tcp_client->poll();
	ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected after sending header.");

	// The server's answer: every changed or removed file, then the contents.
	const uint32_t file_count = tcp_client->get_u32();
	ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file list");

	struct ServerFile {
		String path;
		uint64_t server_time = 0;
	};
	Vector<ServerFile> server_files;
	HashSet<String> processed;
	for (uint32_t i = 0; i < file_count; i++) {
		ServerFile entry;
		entry.path = tcp_client->get_utf8_string();
		const String file = entry.path;
		ERR_FAIL_COND_V_MSG(file == String(), ERR_CONNECTION_ERROR, "Invalid file name received from remote filesystem.");
		ERR_FAIL_COND_V_MSG(!_is_safe_relative_path(file), ERR_CONNECTION_ERROR, vformat("File name outside the remote filesystem cache received: '%s'.", file));
		entry.server_time = tcp_client->get_u64();
		ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file info.");
		server_files.push_back(entry);
		processed.insert(entry.path);
	}

	Vector<CachedFileRecord> new_records;
	bool disconnected = false;
	Vector<uint8_t> file_buffer;
	for (const ServerFile &entry : server_files) {
		if (entry.server_time == 0 || disconnected) {
			_delete_cached_file(entry.path);
			continue;
		}

		const uint64_t size = tcp_client->get_u64();
		if (size > uint64_t(INT_MAX)) {
			// One read carries at most this much; the stream cannot go on.
			ERR_PRINT(vformat("File too large to retrieve from remote filesystem: '%s'.", entry.path));
			disconnected = true;
		} else {
			file_buffer.resize(int64_t(size));
			err = tcp_client->get_data(file_buffer.ptrw(), int(size));
			if (err != OK) {
				ERR_PRINT(vformat("Error retrieving file from remote filesystem: '%s'.", entry.path));
				disconnected = true;
			}
		}
		if (tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
			disconnected = true;
		}
		if (disconnected) {
			// Not received: treated as removed, asked for again next time.
			_delete_cached_file(entry.path);
			continue;
		}

		CachedFileRecord record;
		record.path = entry.path;
		record.server_time = entry.server_time;
		err = _store_file(entry.path, file_buffer, record.local_time);
		if (err != OK) {
			disconnected = true;
			continue;
		}
		new_records.push_back(record);
	}

	print_verbose("Remote Filesystem: Updating the cache file.");
	for (const CachedFileRecord &record : local_records) {
		if (!processed.has(record.path)) {
			new_records.push_back(record);
		}
	}
	err = _store_cache_file(new_records);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CANT_OPEN, "Error writing the remote filesystem file cache.");

	print_verbose("Remote Filesystem: Update success.");
	_report_files_dir(r_cache_path);
	return OK;
}
