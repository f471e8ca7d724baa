#pragma once

// HTTPClientTCP: the HTTP/1.1 client over a TCP connection, optionally in
// TLS and through an HTTP or HTTPS proxy. A state machine the owner advances
// with `poll`; nothing blocks unless blocking mode is on.
//
//     DISCONNECTED --connect_to_host--> RESOLVING --> CONNECTING --> CONNECTED
//     CONNECTED --request--> REQUESTING --poll: head read--> BODY or CONNECTED
//     BODY --read_response_body_chunk: body over--> CONNECTED (kept alive)
//                                                   or DISCONNECTED (closed)
//
// The response head is read a byte at a time so that no body byte is taken
// with it, and may not grow past MAX_RESPONSE_HEAD bytes.

#include "core/io/http_client.h"
#include "core/io/ip.h"
#include "core/variant/array.h"

class StreamPeerBuffer;
class StreamPeerTCP;

class HTTPClientTCP : public HTTPClient {
	QNCLASS(HTTPClientTCP, HTTPClient);

public:
	static constexpr int HOST_MIN_LEN = 4;
	// A response head longer than this is refused.
	static constexpr int MAX_RESPONSE_HEAD = 64 * 1024;

	enum {
		DEFAULT_HTTP_PORT = 80,
		DEFAULT_HTTPS_PORT = 443,
	};

private:
	Status status = STATUS_DISCONNECTED;
	IP::ResolverID resolving = IP::RESOLVER_INVALID_ID;
	Array ip_candidates;
	int conn_port = -1; // Where requests go.
	String conn_host;
	int server_port = -1; // What the connection goes to (the target or a proxy).
	String server_host;
	int http_proxy_port = -1;
	String http_proxy_host;
	int https_proxy_port = -1;
	String https_proxy_host;
	bool blocking = false;
	bool handshaking = false;
	bool head_request = false;
	Ref<TLSOptions> tls_options;

	Vector<uint8_t> response_str;

	bool chunked = false;
	Vector<uint8_t> chunk;
	int chunk_left = 0;
	bool chunk_trailer_part = false;
	int64_t body_size = -1;
	int64_t body_left = 0;
	bool read_until_eof = false;

	Ref<StreamPeerBuffer> request_buffer;
	Ref<StreamPeerTCP> tcp_connection;
	Ref<StreamPeer> connection;
	Ref<HTTPClientTCP> proxy_client;

	int response_num = 0;
	Vector<String> response_headers;
	int read_chunk_size = 65536;

	// Whether the URL suits the method: an authority for CONNECT, "*" also
	// for OPTIONS, otherwise a path or an absolute http(s) URL.
	static bool _check_request_url(Method p_method, const String &p_url);
	Error _get_http_data(uint8_t *p_buffer, int p_bytes, int &r_received);
	// Asks the TCP peer to connect to the next candidate until one is taken;
	// the last error otherwise (p_none when there was no candidate).
	Error _connect_to_candidates(Error p_none, bool p_disconnect_first);
	Error _poll_resolving();
	Error _poll_connecting();
	Error _poll_proxy_tunnel();
	Error _poll_tls_handshake();
	Error _poll_requesting();
	// Reads the response head; sets the state once it is complete.
	Error _read_response_head();
	void _parse_response_head();
	PackedByteArray _read_chunked_body(Error &r_err);

	// HTTPClient::create's maker.
	static HTTPClient *_create_func(bool p_notify_postinitialize);
	friend class HTTPClient;

public:
	Error request(Method p_method, const String &p_url, const Vector<String> &p_headers, const uint8_t *p_body, int p_body_size) override;
	Error connect_to_host(const String &p_host, int p_port = -1, const Ref<TLSOptions> &p_tls_options = Ref<TLSOptions>()) override;

	void set_connection(const Ref<StreamPeer> &p_connection) override;
	Ref<StreamPeer> get_connection() const override;

	void close() override;

	Status get_status() const override;

	bool has_response() const override;
	bool is_response_chunked() const override;
	int get_response_code() const override;
	Error get_response_headers(List<String> *r_response) override;
	int64_t get_response_body_length() const override;

	PackedByteArray read_response_body_chunk() override;

	void set_blocking_mode(bool p_enable) override;
	bool is_blocking_mode_enabled() const override;

	void set_read_chunk_size(int p_size) override;
	int get_read_chunk_size() const override;

	Error poll() override;

	void set_http_proxy(const String &p_host, int p_port) override;
	void set_https_proxy(const String &p_host, int p_port) override;

	HTTPClientTCP();
	~HTTPClientTCP();
};
