#include "core/io/http_client.h"

#include "core/crypto/crypto.h"
#include "core/io/stream_peer.h"
#include "core/object/class_db_bind.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

const char *HTTPClient::_methods[METHOD_MAX] = {
	"GET",
	"HEAD",
	"POST",
	"PUT",
	"DELETE",
	"OPTIONS",
	"TRACE",
	"CONNECT",
	"PATCH",
};

HTTPClient *HTTPClient::create(bool p_notify_postinitialize) {
	if (_create) {
		return _create(p_notify_postinitialize);
	}
	return nullptr;
}

void HTTPClient::set_http_proxy(const String &p_host, int p_port) {
	WARN_PRINT("HTTP proxy feature is not available");
}

void HTTPClient::set_https_proxy(const String &p_host, int p_port) {
	WARN_PRINT("HTTPS proxy feature is not available");
}

Error HTTPClient::_request_raw(Method p_method, const String &p_url, const Vector<String> &p_headers, const Vector<uint8_t> &p_body) {
	if (p_body.is_empty()) {
		return request(p_method, p_url, p_headers, nullptr, 0);
	}
	return request(p_method, p_url, p_headers, p_body.ptr(), int(p_body.size()));
}

Error HTTPClient::_request(Method p_method, const String &p_url, const Vector<String> &p_headers, const String &p_body) {
	if (p_body.is_empty()) {
		return request(p_method, p_url, p_headers, nullptr, 0);
	}
	const CharString body = p_body.utf8();
	return request(p_method, p_url, p_headers, reinterpret_cast<const uint8_t *>(body.get_data()), body.length());
}

Error HTTPClient::verify_headers(const Vector<String> &p_headers) {
	for (int i = 0; i < p_headers.size(); i++) {
		const String sanitized = p_headers[i].strip_edges();
		ERR_FAIL_COND_V_MSG(sanitized.is_empty(), ERR_INVALID_PARAMETER, vformat("Invalid HTTP header at index %d: empty.", i));
		ERR_FAIL_COND_V_MSG(sanitized.find_char(':') < 1, ERR_INVALID_PARAMETER,
				vformat("Invalid HTTP header at index %d: String must contain header-value pair, delimited by ':', but was: '%s'.", i, p_headers[i]));
	}
	return OK;
}

String HTTPClient::query_string_from_dict(const Dictionary &p_dict) {
	String query;
	for (const KeyValue<Variant, Variant> &entry : p_dict) {
		const String encoded_key = String(entry.key).uri_encode();
		const Variant &value = entry.value;
		switch (value.get_type()) {
			case Variant::ARRAY: {
				const Array values = value;
				for (int i = 0; i < values.size(); i++) {
					query += "&" + encoded_key + "=" + String(values[i]).uri_encode();
				}
			} break;
			case Variant::NIL: {
				query += "&" + encoded_key;
			} break;
			default: {
				query += "&" + encoded_key + "=" + String(value).uri_encode();
			}
		}
	}
	return query.substr(1);
}

Vector<String> HTTPClient::_get_response_headers() {
	List<String> headers;
	get_response_headers(&headers);
	Vector<String> result;
	for (const String &header : headers) {
		result.push_back(header);
	}
	return result;
}

Dictionary HTTPClient::_get_response_headers_as_dictionary() {
	List<String> headers;
	get_response_headers(&headers);
	Dictionary result;
	for (const String &header : headers) {
		const int colon = header.find_char(':');
		if (colon == -1) {
			continue;
		}
		const String key = header.substr(0, colon).strip_edges();
		const String value = header.substr(colon + 1).strip_edges();
		result[key] = value;
	}
	return result;
}

QUARN_VARIANT_ENUM(HTTPClient::Method)
QUARN_VARIANT_ENUM(HTTPClient::Status)
QUARN_VARIANT_ENUM(HTTPClient::ResponseCode)

void HTTPClient::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method("connect_to_host", &HTTPClient::connect_to_host, Variant(-1), Variant());
	ClassDB::bind_method("set_connection", &HTTPClient::set_connection);
	ClassDB::bind_method("get_connection", &HTTPClient::get_connection);
	ClassDB::bind_method("request_raw", &HTTPClient::_request_raw);
	ClassDB::bind_method("request", &HTTPClient::_request, Variant(String()));
	ClassDB::bind_method("close", &HTTPClient::close);

	ClassDB::bind_method("has_response", &HTTPClient::has_response);
	ClassDB::bind_method("is_response_chunked", &HTTPClient::is_response_chunked);
	ClassDB::bind_method("get_response_code", &HTTPClient::get_response_code);
	ClassDB::bind_method("get_response_headers", &HTTPClient::_get_response_headers);
	ClassDB::bind_method("get_response_headers_as_dictionary", &HTTPClient::_get_response_headers_as_dictionary);
	ClassDB::bind_method("get_response_body_length", &HTTPClient::get_response_body_length);
	ClassDB::bind_method("read_response_body_chunk", &HTTPClient::read_response_body_chunk);
	ClassDB::bind_method("set_read_chunk_size", &HTTPClient::set_read_chunk_size);
	ClassDB::bind_method("get_read_chunk_size", &HTTPClient::get_read_chunk_size);

	ClassDB::bind_method("set_blocking_mode", &HTTPClient::set_blocking_mode);
	ClassDB::bind_method("is_blocking_mode_enabled", &HTTPClient::is_blocking_mode_enabled);

	ClassDB::bind_method("get_status", &HTTPClient::get_status);
	ClassDB::bind_method("poll", &HTTPClient::poll);

	ClassDB::bind_method("set_http_proxy", &HTTPClient::set_http_proxy);
	ClassDB::bind_method("set_https_proxy", &HTTPClient::set_https_proxy);

	ClassDB::bind_method("query_string_from_dict", &HTTPClient::query_string_from_dict);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "blocking_mode_enabled"), "set_blocking_mode", "is_blocking_mode_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "connection", PROPERTY_HINT_RESOURCE_TYPE, "StreamPeer", PROPERTY_USAGE_NONE), "set_connection", "get_connection");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "read_chunk_size", PROPERTY_HINT_RANGE, "256,16777216"), "set_read_chunk_size", "get_read_chunk_size");

	QUARN_BIND_ENUM_CONSTANT(METHOD_GET);
	QUARN_BIND_ENUM_CONSTANT(METHOD_HEAD);
	QUARN_BIND_ENUM_CONSTANT(METHOD_POST);
	QUARN_BIND_ENUM_CONSTANT(METHOD_PUT);
	QUARN_BIND_ENUM_CONSTANT(METHOD_DELETE);
	QUARN_BIND_ENUM_CONSTANT(METHOD_OPTIONS);
	QUARN_BIND_ENUM_CONSTANT(METHOD_TRACE);
	QUARN_BIND_ENUM_CONSTANT(METHOD_CONNECT);
	QUARN_BIND_ENUM_CONSTANT(METHOD_PATCH);
	QUARN_BIND_ENUM_CONSTANT(METHOD_MAX);

	QUARN_BIND_ENUM_CONSTANT(STATUS_DISCONNECTED);
	QUARN_BIND_ENUM_CONSTANT(STATUS_RESOLVING);
	QUARN_BIND_ENUM_CONSTANT(STATUS_CANT_RESOLVE);
	QUARN_BIND_ENUM_CONSTANT(STATUS_CONNECTING);
	QUARN_BIND_ENUM_CONSTANT(STATUS_CANT_CONNECT);
	QUARN_BIND_ENUM_CONSTANT(STATUS_CONNECTED);
	QUARN_BIND_ENUM_CONSTANT(STATUS_REQUESTING);
	QUARN_BIND_ENUM_CONSTANT(STATUS_BODY);
	QUARN_BIND_ENUM_CONSTANT(STATUS_CONNECTION_ERROR);
	QUARN_BIND_ENUM_CONSTANT(STATUS_TLS_HANDSHAKE_ERROR);

	QUARN_BIND_ENUM_CONSTANT(RESPONSE_CONTINUE);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_SWITCHING_PROTOCOLS);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_PROCESSING);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_OK);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_CREATED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_ACCEPTED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_NON_AUTHORITATIVE_INFORMATION);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_NO_CONTENT);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_RESET_CONTENT);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_PARTIAL_CONTENT);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_MULTI_STATUS);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_ALREADY_REPORTED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_IM_USED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_MULTIPLE_CHOICES);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_MOVED_PERMANENTLY);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_FOUND);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_SEE_OTHER);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_NOT_MODIFIED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_USE_PROXY);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_SWITCH_PROXY);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_TEMPORARY_REDIRECT);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_PERMANENT_REDIRECT);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_BAD_REQUEST);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_UNAUTHORIZED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_PAYMENT_REQUIRED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_FORBIDDEN);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_NOT_FOUND);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_METHOD_NOT_ALLOWED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_NOT_ACCEPTABLE);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_PROXY_AUTHENTICATION_REQUIRED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_REQUEST_TIMEOUT);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_CONFLICT);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_GONE);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_LENGTH_REQUIRED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_PRECONDITION_FAILED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_REQUEST_ENTITY_TOO_LARGE);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_REQUEST_URI_TOO_LONG);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_UNSUPPORTED_MEDIA_TYPE);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_REQUESTED_RANGE_NOT_SATISFIABLE);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_EXPECTATION_FAILED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_IM_A_TEAPOT);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_MISDIRECTED_REQUEST);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_UNPROCESSABLE_ENTITY);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_LOCKED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_FAILED_DEPENDENCY);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_UPGRADE_REQUIRED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_PRECONDITION_REQUIRED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_TOO_MANY_REQUESTS);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_REQUEST_HEADER_FIELDS_TOO_LARGE);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_UNAVAILABLE_FOR_LEGAL_REASONS);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_INTERNAL_SERVER_ERROR);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_NOT_IMPLEMENTED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_BAD_GATEWAY);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_SERVICE_UNAVAILABLE);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_GATEWAY_TIMEOUT);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_HTTP_VERSION_NOT_SUPPORTED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_VARIANT_ALSO_NEGOTIATES);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_INSUFFICIENT_STORAGE);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_LOOP_DETECTED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_NOT_EXTENDED);
	QUARN_BIND_ENUM_CONSTANT(RESPONSE_NETWORK_AUTH_REQUIRED);
}
