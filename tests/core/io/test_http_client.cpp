#include "core/io/http_client_tcp.h"

#include "core/crypto/crypto.h"
#include "core/io/http_test_server.h"
#include "core/io/net_test_support.h"
#include "core/io/packet_peer_dtls.h"
#include "core/io/packet_peer_udp.h"
#include "core/io/stream_peer_socket.h"
#include "core/io/stream_peer_tls.h"
#include "core/object/class_db.h"
#include "core/object/class_db_test_support.h"
#include "core/variant/dictionary.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace test_http_client {

std::string text_of(const PackedByteArray &p_bytes) {
	return std::string(reinterpret_cast<const char *>(p_bytes.ptr()), size_t(p_bytes.size()));
}

std::string utf8_of(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

// Polls while the client is on its way (resolving, connecting, sending or
// reading the head), for at most five seconds.
HTTPClient::Status settle(HTTPClient *p_client) {
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (true) {
		const HTTPClient::Status status = p_client->get_status();
		if (status != HTTPClient::STATUS_RESOLVING && status != HTTPClient::STATUS_CONNECTING && status != HTTPClient::STATUS_REQUESTING) {
			return status;
		}
		if (std::chrono::steady_clock::now() > end) {
			ADD_FAILURE() << "still in status " << int(status);
			return status;
		}
		p_client->poll();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

// Reads the body while the client stays in STATUS_BODY.
std::string read_body(HTTPClient *p_client) {
	std::string body;
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (p_client->get_status() == HTTPClient::STATUS_BODY) {
		if (std::chrono::steady_clock::now() > end) {
			ADD_FAILURE() << "body never ended";
			break;
		}
		const PackedByteArray chunk = p_client->read_response_body_chunk();
		if (chunk.is_empty()) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		body += text_of(chunk);
	}
	return body;
}

// The client with its script forms in reach.
class ScriptFormsClient : public HTTPClientTCP {
	QNCLASS(ScriptFormsClient, HTTPClientTCP);

public:
	using HTTPClient::_get_response_headers_as_dictionary;
	using HTTPClient::_request;
};

struct HTTPClientTest : public ::testing::Test {
	NetEnvironment net;
	http_test_server::Server server;
	Ref<ScriptFormsClient> client;

	void SetUp() override { client.instantiate(); }
	void TearDown() override {
		client.unref();
		server.stop();
	}

	bool start_server() {
		if (!server.start()) {
			ADD_FAILURE() << "the python3 server did not start";
			return false;
		}
		return true;
	}

	void connect() {
		ASSERT_EQ(client->connect_to_host("127.0.0.1", server.get_port()), OK);
		ASSERT_EQ(settle(client.ptr()), HTTPClient::STATUS_CONNECTED);
	}

	// Sends a request and waits for its response head.
	HTTPClient::Status fetch(HTTPClient::Method p_method, const String &p_url, const Vector<String> &p_headers = Vector<String>(), const std::string &p_body = std::string()) {
		const uint8_t *body = p_body.empty() ? nullptr : reinterpret_cast<const uint8_t *>(p_body.data());
		EXPECT_EQ(client->request(p_method, p_url, p_headers, body, int(p_body.size())), OK);
		return settle(client.ptr());
	}
};

TEST_F(HTTPClientTest, RequestHeadAsTheServerSeesIt) {
	QUARN_SKIP_WITHOUT_PYTHON();
	ASSERT_TRUE(start_server());
	connect();
	const std::string port = std::to_string(server.get_port());

	// An empty body gets no Content-Length; the host carries its port.
	ASSERT_EQ(fetch(HTTPClient::METHOD_POST, "/echo"), HTTPClient::STATUS_BODY);
	EXPECT_EQ(client->get_response_code(), 200);
	std::string head = read_body(client.ptr());
	EXPECT_EQ(head, "POST /echo HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nUser-Agent: QuarnEngine/4.7.2.stable.custom_build (Linux)\r\nAccept: */*\r\n\r\n");
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED); // Kept alive.

	// A body gets its length in bytes; the caller's headers come first and
	// replace the automatic ones of the same name.
	Vector<String> headers;
	headers.push_back("accept: text/plain");
	headers.push_back("X-Custom: 1");
	ASSERT_EQ(client->_request(HTTPClient::METHOD_PUT, "/echo", headers, String::from_utf8("\xC3\xA9")), OK);
	ASSERT_EQ(settle(client.ptr()), HTTPClient::STATUS_BODY);
	head = read_body(client.ptr());
	EXPECT_EQ(head, "PUT /echo HTTP/1.1\r\naccept: text/plain\r\nX-Custom: 1\r\nHost: 127.0.0.1:" + port +
							"\r\nContent-Length: 2\r\nUser-Agent: QuarnEngine/4.7.2.stable.custom_build (Linux)\r\n\r\n\xC3\xA9");

	// A Content-Length of the caller's, in any case, is the only one.
	headers.resize(0);
	headers.push_back("CONTENT-length: 3");
	ASSERT_EQ(fetch(HTTPClient::METHOD_POST, "/echo", headers, "abc"), HTTPClient::STATUS_BODY);
	head = read_body(client.ptr());
	EXPECT_NE(head.find("CONTENT-length: 3\r\n"), std::string::npos);
	EXPECT_EQ(head.find("Content-Length"), std::string::npos);
	EXPECT_EQ(head.substr(head.size() - 3), "abc");
}

TEST_F(HTTPClientTest, HostHeaderThroughAProxy) {
	QUARN_SKIP_WITHOUT_PYTHON();
	ASSERT_TRUE(start_server());
	// The server plays the proxy: the connection goes to it, the request
	// names the target in absolute form.
	client->set_http_proxy("127.0.0.1", server.get_port());
	const struct {
		int port;
		const char *request_line;
		const char *host;
	} cases[] = {
		{ 8080, "GET http://site.test:8080/echo HTTP/1.1", "Host: site.test:8080" },
		{ 80, "GET http://site.test:80/echo HTTP/1.1", "Host: site.test\r\n" },
		{ -1, "GET http://site.test:80/echo HTTP/1.1", "Host: site.test\r\n" },
		{ 443, "GET http://site.test:443/echo HTTP/1.1", "Host: site.test:443" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.port);
		ASSERT_EQ(client->connect_to_host("site.test", c.port), OK);
		ASSERT_EQ(settle(client.ptr()), HTTPClient::STATUS_CONNECTED);
		Vector<String> headers;
		ASSERT_EQ(fetch(HTTPClient::METHOD_GET, "/echo"), HTTPClient::STATUS_BODY);
		const std::string head = read_body(client.ptr());
		EXPECT_EQ(head.substr(0, head.find("\r\n")), c.request_line);
		EXPECT_NE(head.find(c.host), std::string::npos) << head;
	}
}

TEST_F(HTTPClientTest, ResponseBodies) {
	QUARN_SKIP_WITHOUT_PYTHON();
	ASSERT_TRUE(start_server());
	connect();

	// Chunks are put back together; the trailer is read and dropped.
	ASSERT_EQ(fetch(HTTPClient::METHOD_GET, "/chunked"), HTTPClient::STATUS_BODY);
	EXPECT_TRUE(client->is_response_chunked());
	EXPECT_EQ(client->get_response_body_length(), -1);
	std::string expected = "Hello, chunked ";
	for (int i = 0; i < 100; i++) {
		expected += "world";
	}
	EXPECT_EQ(read_body(client.ptr()), expected);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);

	// No body on a kept-alive connection: straight back to CONNECTED.
	ASSERT_EQ(fetch(HTTPClient::METHOD_GET, "/empty"), HTTPClient::STATUS_CONNECTED);
	EXPECT_EQ(client->get_response_code(), 204);
	EXPECT_EQ(client->poll(), OK);

	// A head request: a length but no body.
	ASSERT_EQ(fetch(HTTPClient::METHOD_HEAD, "/blob?n=100"), HTTPClient::STATUS_BODY);
	EXPECT_EQ(client->get_response_body_length(), 0);
	EXPECT_TRUE(client->read_response_body_chunk().is_empty());
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);

	// A body in pieces of the read chunk size.
	client->set_read_chunk_size(256);
	ASSERT_EQ(fetch(HTTPClient::METHOD_GET, "/blob?n=1000"), HTTPClient::STATUS_BODY);
	EXPECT_EQ(client->get_response_body_length(), 1000);
	const std::string blob = read_body(client.ptr());
	ASSERT_EQ(blob.size(), 1000u);
	for (size_t i = 0; i < blob.size(); i++) {
		ASSERT_EQ(uint8_t(blob[i]), uint8_t(i)) << i;
	}

	// The server closes: the body runs to the end of the stream.
	ASSERT_EQ(fetch(HTTPClient::METHOD_GET, "/close"), HTTPClient::STATUS_BODY);
	EXPECT_EQ(client->get_response_body_length(), -1);
	EXPECT_EQ(read_body(client.ptr()), "until the end");
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED);
}

TEST_F(HTTPClientTest, BlockingModeAndHeaders) {
	QUARN_SKIP_WITHOUT_PYTHON();
	ASSERT_TRUE(start_server());
	connect();
	client->set_blocking_mode(true);
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/blob?n=70000", Vector<String>(), nullptr, 0), OK);
	EXPECT_EQ(client->poll(), OK); // Sends and reads the whole head.
	ASSERT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
	ASSERT_TRUE(client->has_response());
	EXPECT_EQ(client->read_response_body_chunk().size(), 65536);
	EXPECT_EQ(client->read_response_body_chunk().size(), 70000 - 65536);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);

	// The headers are handed over once.
	List<String> headers;
	EXPECT_EQ(client->get_response_headers(&headers), OK);
	EXPECT_FALSE(client->has_response());
	bool length_seen = false;
	for (const String &header : headers) {
		length_seen = length_seen || header == "Content-Length: 70000";
	}
	EXPECT_TRUE(length_seen);
	List<String> again;
	EXPECT_EQ(client->get_response_headers(&again), ERR_INVALID_PARAMETER);
	EXPECT_EQ(again.size(), 0);

	// The dictionary form splits at the first colon.
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/blob?n=1", Vector<String>(), nullptr, 0), OK);
	EXPECT_EQ(client->poll(), OK);
	const Dictionary dict = client->_get_response_headers_as_dictionary();
	EXPECT_EQ(String(dict.get_valid("Content-Length")), "1");
	EXPECT_EQ(client->read_response_body_chunk().size(), 1);
}

TEST_F(HTTPClientTest, BadFramingIsRefused) {
	QUARN_SKIP_WITHOUT_PYTHON();
	ASSERT_TRUE(start_server());
	const struct {
		const char *path;
		const char *report;
	} cases[] = {
		{ "/raw/bigchunk", "HTTP Chunk too big!! >16mb" },
		{ "/raw/ext", "HTTP Chunk len not in hex!!" },
		{ "/raw/terminator", "HTTP Invalid chunk terminator (not \\r\\n)" },
		{ "/raw/endless", "HTTP response head is longer than 65536 bytes." },
		{ "/raw/negative", "HTTP Invalid Content-Length (negative)" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		connect();
		ErrorCapture capture;
		ASSERT_EQ(client->request(HTTPClient::METHOD_GET, c.path, Vector<String>(), nullptr, 0), OK);
		settle(client.ptr());
		read_body(client.ptr());
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTION_ERROR);
		EXPECT_EQ(client->poll(), ERR_CONNECTION_ERROR);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), c.report);
		client->close();
	}

	// A size of exactly 16 MiB is taken.
	connect();
	ErrorCapture capture;
	ASSERT_EQ(fetch(HTTPClient::METHOD_GET, "/raw/maxchunk"), HTTPClient::STATUS_BODY);
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
	while (std::chrono::steady_clock::now() < end) {
		EXPECT_TRUE(client->read_response_body_chunk().is_empty());
	}
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
	EXPECT_TRUE(capture.empty());
}

TEST_F(HTTPClientTest, ConnectingAndResolving) {
	QUARN_SKIP_WITHOUT_PYTHON();
	ASSERT_TRUE(start_server());

	// A name goes through the resolver.
	ASSERT_EQ(client->connect_to_host("localhost", server.get_port()), OK);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_RESOLVING);
	ASSERT_EQ(settle(client.ptr()), HTTPClient::STATUS_CONNECTED);
	ASSERT_EQ(fetch(HTTPClient::METHOD_GET, "/empty"), HTTPClient::STATUS_CONNECTED);

	// Nobody listening.
	const int port = server.get_port();
	server.stop();
	{
		// The refusal comes at once or at a later poll, as the system has it.
		ErrorCapture capture;
		client->connect_to_host("http://127.0.0.1", port);
		EXPECT_EQ(settle(client.ptr()), HTTPClient::STATUS_CANT_CONNECT);
		EXPECT_EQ(client->poll(), ERR_CANT_CONNECT);
	}

	// A name nobody knows.
	net.ip = NoNamesIP::replace(net.ip);
	ASSERT_EQ(client->connect_to_host("nowhere.test", port), OK);
	EXPECT_EQ(settle(client.ptr()), HTTPClient::STATUS_CANT_RESOLVE);
	EXPECT_EQ(client->poll(), ERR_CANT_RESOLVE);
}

TEST_F(HTTPClientTest, DestroyingWhileResolvingFreesTheSlot) {
	// Take every slot but one; the client takes the last.
	std::vector<IP::ResolverID> ids;
	for (int i = 0; i < IP::RESOLVER_MAX_QUERIES - 1; i++) {
		ids.push_back(net.ip->resolve_hostname_queue_item("localhost"));
		ASSERT_NE(ids.back(), IP::RESOLVER_INVALID_ID);
	}
	ASSERT_EQ(client->connect_to_host("localhost", 80), OK);
	{
		ErrorCapture capture;
		EXPECT_EQ(net.ip->resolve_hostname_queue_item("localhost"), IP::RESOLVER_INVALID_ID);
	}
	client.unref();
	const IP::ResolverID id = net.ip->resolve_hostname_queue_item("localhost");
	EXPECT_NE(id, IP::RESOLVER_INVALID_ID);
	ids.push_back(id);
	for (IP::ResolverID each : ids) {
		net.ip->erase_resolve_item(each);
	}
}

TEST_F(HTTPClientTest, CallerMistakes) {
	ErrorCapture capture;
	// Not connected.
	EXPECT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), ERR_INVALID_PARAMETER);
	expect_report(capture, 0, "request", "Condition \"status != STATUS_CONNECTED\" is true. Returning: ERR_INVALID_PARAMETER", "");
	EXPECT_EQ(client->poll(), ERR_UNCONFIGURED);

	// A host too short.
	capture.clear();
	EXPECT_EQ(client->connect_to_host("abc", 80), ERR_INVALID_PARAMETER);
	expect_report(capture, 0, "connect_to_host", "Condition \"conn_host.length() < HOST_MIN_LEN\" is true. Returning: ERR_INVALID_PARAMETER", "");
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED);

	// The read chunk size has bounds.
	client->set_read_chunk_size(255);
	EXPECT_EQ(client->get_read_chunk_size(), 65536);
	client->set_read_chunk_size(256);
	EXPECT_EQ(client->get_read_chunk_size(), 256);
	client->set_read_chunk_size(16777216);
	EXPECT_EQ(client->get_read_chunk_size(), 16777216);
	client->set_read_chunk_size(16777217);
	EXPECT_EQ(client->get_read_chunk_size(), 16777216);

	// A given connection stands for the client's own; body reads are refused
	// outside STATUS_BODY.
	Ref<StreamPeerBuffer> buffer;
	buffer.instantiate();
	client->set_connection(buffer);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
	EXPECT_EQ(client->get_connection(), Ref<StreamPeer>(buffer));
	capture.clear();
	EXPECT_TRUE(client->read_response_body_chunk().is_empty());
	EXPECT_EQ(capture.last_error(), "Condition \"status != STATUS_BODY\" is true. Returning: PackedByteArray()");
	// Its own TCP peer is not connected, so the liveness check fails.
	EXPECT_EQ(client->poll(), ERR_CONNECTION_ERROR);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTION_ERROR);
	client->close();

	// The URL must suit the method; the method must exist.
	const struct {
		HTTPClient::Method method;
		const char *url;
		bool ok;
	} urls[] = {
		{ HTTPClient::METHOD_GET, "/x", true },
		{ HTTPClient::METHOD_GET, "http://a.test/x", true },
		{ HTTPClient::METHOD_GET, "https://a.test/x", true },
		{ HTTPClient::METHOD_GET, "x", false },
		{ HTTPClient::METHOD_GET, "*", false },
		{ HTTPClient::METHOD_OPTIONS, "*", true },
		{ HTTPClient::METHOD_CONNECT, "a.test:443", true },
		{ HTTPClient::METHOD_CONNECT, ":443", false },
		{ HTTPClient::METHOD_CONNECT, "a.test:", false },
		{ HTTPClient::METHOD_CONNECT, "/x", false },
		{ HTTPClient::METHOD_MAX, "/x", false },
	};
	for (const auto &u : urls) {
		SCOPED_TRACE(u.url);
		client->set_connection(buffer);
		capture.clear();
		EXPECT_EQ(client->request(u.method, u.url, Vector<String>(), nullptr, 0), u.ok ? OK : ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.empty(), u.ok);
		client->close();
	}

	// Headers are checked one by one.
	const struct {
		const char *header;
		const char *message;
	} headers[] = {
		{ " \t ", "Invalid HTTP header at index 1: empty." },
		{ "NoColon", "Invalid HTTP header at index 1: String must contain header-value pair, delimited by ':', but was: 'NoColon'." },
		{ " :value", "Invalid HTTP header at index 1: String must contain header-value pair, delimited by ':', but was: ' :value'." },
	};
	for (const auto &h : headers) {
		SCOPED_TRACE(h.header);
		client->set_connection(buffer);
		Vector<String> list;
		list.push_back("Good: yes");
		list.push_back(h.header);
		capture.clear();
		EXPECT_EQ(client->request(HTTPClient::METHOD_GET, "/", list, nullptr, 0), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.last_message(), h.message);
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
		client->close();
	}

	capture.clear();
	client->set_connection(Ref<StreamPeer>());
	EXPECT_EQ(capture.last_message(), "Connection is not a reference to a valid StreamPeer object.");
}

TEST_F(HTTPClientTest, NoSecureTransports) {
	ErrorCapture capture;
	for (const char *host : { "https://example.test", "HTTPS://example.test" }) {
		capture.clear();
		EXPECT_EQ(client->connect_to_host(host), ERR_UNAVAILABLE) << host;
		expect_report(capture, 0, "connect_to_host", "Condition \"tls_options.is_valid() && !StreamPeerTLS::is_available()\" is true. Returning: ERR_UNAVAILABLE",
				"HTTPS is not available in this build.");
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED);
	}
	capture.clear();
	EXPECT_EQ(client->connect_to_host("example.test", 443, TLSOptions::client()), ERR_UNAVAILABLE);
	EXPECT_EQ(client->connect_to_host("example.test", 443, TLSOptions::server(Ref<CryptoKey>(), Ref<X509Certificate>())), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 2u);

	// "http://" drops the options: a plain connection to port 80.
	capture.clear();
	EXPECT_EQ(client->connect_to_host("http://127.0.0.1", -1, TLSOptions::client()), OK);
	EXPECT_TRUE(capture.empty());
	client->close();

	EXPECT_FALSE(StreamPeerTLS::is_available());
	EXPECT_EQ(StreamPeerTLS::create(), nullptr);
	EXPECT_FALSE(PacketPeerDTLS::is_available());
	EXPECT_EQ(PacketPeerDTLS::create(), nullptr);
	EXPECT_FALSE(DTLSServer::is_available());
	EXPECT_EQ(DTLSServer::create(), nullptr);
}

TEST_F(HTTPClientTest, QueryStrings) {
	Dictionary fields;
	fields["a"] = 1;
	fields["b"] = Variant();
	Array values;
	values.push_back(1);
	values.push_back(2);
	fields["c"] = values;
	EXPECT_EQ(client->query_string_from_dict(fields), "a=1&b&c=1&c=2");

	Dictionary other;
	other["x y"] = String::from_utf8("caf\xC3\xA9&=");
	other["empty"] = Array();
	other["k"] = "v";
	EXPECT_EQ(client->query_string_from_dict(other), "x%20y=caf%C3%A9%26%3D&k=v");
	EXPECT_EQ(client->query_string_from_dict(Dictionary()), "");
}

TEST_F(HTTPClientTest, ScriptSurface) {
	ClassDB::register_abstract_class<StreamPeer>();
	ClassDB::register_abstract_class<PacketPeer>();
	ClassDB::register_custom_instance_class<HTTPClient>();
	ClassDB::register_custom_instance_class<StreamPeerTLS>();
	ClassDB::register_custom_instance_class<PacketPeerDTLS>();
	ClassDB::register_custom_instance_class<DTLSServer>();

	// HTTPClient by name is the TCP client; the secure classes are there but
	// make nothing.
	Object *made = ClassDB::instantiate("HTTPClient");
	ASSERT_NE(Object::cast_to<HTTPClientTCP>(made), nullptr);
	memdelete(made);
	Ref<HTTPClient> created = Ref<HTTPClient>(HTTPClient::create());
	EXPECT_NE(Object::cast_to<HTTPClientTCP>(created.ptr()), nullptr);
	for (const char *name : { "StreamPeerTLS", "PacketPeerDTLS", "DTLSServer" }) {
		EXPECT_TRUE(ClassDB::class_exists(name)) << name;
		EXPECT_EQ(ClassDB::instantiate(name), nullptr) << name;
	}
	EXPECT_EQ(ClassDB::get_parent_class("StreamPeerTLS"), StringName("StreamPeer"));
	EXPECT_EQ(ClassDB::get_parent_class("PacketPeerDTLS"), StringName("PacketPeer"));
	EXPECT_EQ(ClassDB::get_parent_class("DTLSServer"), StringName("RefCounted"));
	EXPECT_EQ(bound_method_names("StreamPeerTLS"), std::vector<std::string>({ "poll", "accept_stream", "connect_to_stream", "get_status", "get_stream", "disconnect_from_stream" }));
	EXPECT_EQ(bound_method_names("PacketPeerDTLS"), std::vector<std::string>({ "poll", "connect_to_peer", "get_status", "disconnect_from_peer" }));
	EXPECT_EQ(bound_method_names("DTLSServer"), std::vector<std::string>({ "setup", "take_connection" }));
	EXPECT_EQ(bound_method_names("HTTPClient").size(), 22u);

	const char *const statuses[] = { "STATUS_DISCONNECTED", "STATUS_HANDSHAKING", "STATUS_CONNECTED", "STATUS_ERROR", "STATUS_ERROR_HOSTNAME_MISMATCH" };
	for (const char *cls : { "StreamPeerTLS", "PacketPeerDTLS" }) {
		for (int i = 0; i < 5; i++) {
			expect_bound_constants({ { cls, statuses[i], i, "Status" } });
		}
	}
	expect_bound_constants({
			{ "HTTPClient", "METHOD_PATCH", 8, "Method" },
			{ "HTTPClient", "METHOD_MAX", 9, "Method" },
			{ "HTTPClient", "STATUS_TLS_HANDSHAKE_ERROR", 9, "Status" },
			{ "HTTPClient", "RESPONSE_IM_A_TEAPOT", 418, "ResponseCode" },
			{ "HTTPClient", "RESPONSE_NETWORK_AUTH_REQUIRED", 511, "ResponseCode" },
	});
	List<StringName> response_codes;
	ClassDB::get_enum_constants("HTTPClient", "ResponseCode", &response_codes);
	EXPECT_EQ(response_codes.size(), 61);
}

} // namespace test_http_client
