#include "core/debugger/remote_debugger_peer.h"

#include "core/debugger/remote_debugger_test_support.h"
#include "core/io/net_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace test_remote_debugger_peer {

// The test clock moves only by the waits, so the six tries run at once.
TEST(RemoteDebuggerPeer, GivesUpAfterSixTries) {
	NetEnvironment env;
	env.os->set_verbose(true);
	NetSocket *(*previous)() = MemorySocket::replace_factory([]() -> NetSocket * { return memnew(MemorySocket); });
	Ref<RemoteDebuggerPeer> peer;
	{
		ErrorCapture capture;
		peer = RemoteDebuggerPeerTCP::create_tcp("tcp://127.0.0.1:6010");
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports()[0].error, "Remote Debugger: Unable to connect. Status: 1.");
		EXPECT_EQ(capture.reports()[1].error, "Condition \"_try_connect(stream) != OK\" is true. Returning: Ref<RemoteDebuggerPeer>()");
	}
	MemorySocket::replace_factory(previous);
	EXPECT_TRUE(peer.is_null());
	EXPECT_EQ(env.os->sleeps, (std::vector<uint32_t> { 1000, 10000, 100000, 1000000, 1000000, 1000000 }));
	bool retry_line = false;
	for (const LoggedPiece &piece : env.os->output) {
		retry_line = retry_line || piece.text.find("Remote Debugger: Connection failed with status: '1', retrying in 100 msec.") != std::string::npos;
	}
	EXPECT_TRUE(retry_line);
}

TEST(RemoteDebuggerPeer, RefusedAddresses) {
	NetEnvironment env;
	ErrorCapture capture;
	EXPECT_TRUE(RemoteDebuggerPeerTCP::create_tcp("udp://127.0.0.1:6007").is_null());
	EXPECT_EQ(capture.last_error(), "Condition \"!p_uri.begins_with(\"tcp://\")\" is true. Returning: Ref<RemoteDebuggerPeer>()");
	EXPECT_TRUE(RemoteDebuggerPeerTCP::create_unix("tcp://127.0.0.1:6007").is_null());
	EXPECT_EQ(capture.last_error(), "Condition \"!p_uri.begins_with(\"unix://\")\" is true. Returning: Ref<RemoteDebuggerPeer>()");
	// Port 0 is no port to connect to.
	EXPECT_TRUE(RemoteDebuggerPeerTCP::create_tcp("tcp://127.0.0.1:0").is_null());
	EXPECT_EQ(capture.last_message(), "Remote Debugger: Unable to connect to host '127.0.0.1:0'.");
}

} // namespace test_remote_debugger_peer
