#include "core/io/ip.h"

#include "core/object/object_test_support.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"
#include "platform/linux/ip_unix.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace test_ip_threads {

// A resolver whose lookups answer from a table. A name can be held: its
// lookup then waits until the test lets it go.
class TableIP : public IP {
	QNCLASS(TableIP, IP);

public:
	mutable std::mutex mutex;
	mutable std::condition_variable changed;
	std::map<std::string, std::vector<std::string>> table;
	std::string held;
	mutable bool holding = false; // A lookup of the held name is waiting.
	bool released = false;
	mutable std::atomic<int> lookups { 0 };

	void _platform_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {
		const std::string name = p_hostname.utf8().get_data();
		std::unique_lock<std::mutex> lock(mutex);
		lookups.fetch_add(1);
		if (name == held) {
			holding = true;
			changed.notify_all();
			changed.wait(lock, [this]() { return released; });
		}
		auto it = table.find(name);
		if (it == table.end()) {
			return;
		}
		for (const std::string &text : it->second) {
			r_addresses.push_back(IPAddress(String(text.c_str())));
		}
	}

	void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const override {
		InterfaceInfo a;
		a.name = "a";
		a.friendly = "A";
		a.index = "1";
		a.addresses.push_back(IPAddress(String("10.0.0.1")));
		a.addresses.push_back(IPAddress(String("10.0.0.2")));
		r_interfaces->insert(a.name, a);
		InterfaceInfo b;
		b.name = "b";
		b.friendly = "B";
		b.index = "2";
		b.addresses.push_back(IPAddress(String("fe80::2")));
		r_interfaces->insert(b.name, b);
	}

	void wait_holding() const {
		std::unique_lock<std::mutex> lock(mutex);
		changed.wait(lock, [this]() { return holding; });
	}
	void release() {
		std::lock_guard<std::mutex> lock(mutex);
		released = true;
		changed.notify_all();
	}

	static IP *create_table() { return memnew(TableIP); }
	static void install() { _create = &TableIP::create_table; }
	static void uninstall() { _create = nullptr; }

	// Exposes the script forms of the list queries.
	PackedStringArray local_address_texts() const { return _get_local_addresses(); }
	Array local_interface_entries() const { return _get_local_interfaces(); }
};

struct IPTest : public ::testing::Test {
	ObjectEnvironment environment;
	TableIP *ip = nullptr;

	void SetUp() override {
		TableIP::install();
		ip = static_cast<TableIP *>(IP::create());
		ASSERT_NE(ip, nullptr);
		ip->table["one"] = { "10.1.2.3" };
		ip->table["both"] = { "::1", "127.0.0.1" };
	}
	void TearDown() override {
		memdelete(ip);
		TableIP::uninstall();
	}

	IP::ResolverStatus wait_answered(IP::ResolverID p_id) {
		IP::ResolverStatus status = ip->get_resolve_item_status(p_id);
		while (status == IP::RESOLVER_STATUS_WAITING) {
			std::this_thread::yield();
			status = ip->get_resolve_item_status(p_id);
		}
		return status;
	}
};

std::string str(const String &p_text) {
	return p_text.utf8().get_data();
}

TEST(IPFactory, CreateNeedsAFactoryAndMakesOneInstance) {
	ObjectEnvironment environment;
	TableIP::uninstall(); // Whatever an earlier test left registered.
	{
		ErrorCapture capture;
		EXPECT_EQ(IP::create(), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "create", "Parameter \"_create\" is null.", "");
	}
	TableIP::install();
	IP *first = IP::create();
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(IP::get_singleton(), first);
	{
		ErrorCapture capture;
		EXPECT_EQ(IP::create(), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "create", "Condition \"singleton\" is true. Returning: nullptr", "IP singleton already exists.");
	}
	memdelete(first);
	EXPECT_EQ(IP::get_singleton(), nullptr);
	TableIP::uninstall();
}

TEST_F(IPTest, BlockingResolutionUsesTheCache) {
	const PackedStringArray both = ip->resolve_hostname_addresses("both");
	ASSERT_EQ(both.size(), 2);
	EXPECT_EQ(str(both[0]), "0:0:0:0:0:0:0:1");
	EXPECT_EQ(str(both[1]), "127.0.0.1");
	EXPECT_EQ(ip->lookups.load(), 1);
	EXPECT_EQ(str(ip->resolve_hostname("both")), "0:0:0:0:0:0:0:1");
	EXPECT_EQ(ip->lookups.load(), 1); // Answered from the cache.

	// Each type has its own entry; names are not normalised.
	ip->resolve_hostname("both", IP::TYPE_IPV4);
	ip->resolve_hostname("BOTH");
	EXPECT_EQ(ip->lookups.load(), 3);

	// A name without an answer is asked again every time.
	EXPECT_FALSE(ip->resolve_hostname("nowhere").is_valid());
	EXPECT_TRUE(ip->resolve_hostname_addresses("nowhere").is_empty());
	EXPECT_EQ(ip->lookups.load(), 5);

	// Clearing one name drops all four types of it, and only of it.
	ip->resolve_hostname("one");
	EXPECT_EQ(ip->lookups.load(), 6);
	ip->clear_cache("both");
	ip->resolve_hostname("both", IP::TYPE_IPV4);
	ip->resolve_hostname("both");
	ip->resolve_hostname("one");
	EXPECT_EQ(ip->lookups.load(), 8);
	ip->clear_cache();
	ip->resolve_hostname("one");
	EXPECT_EQ(ip->lookups.load(), 9);
}

TEST_F(IPTest, QueuedResolution) {
	const IP::ResolverID id = ip->resolve_hostname_queue_item("one");
	EXPECT_EQ(id, 0);
	ASSERT_EQ(wait_answered(id), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(str(ip->get_resolve_item_address(id)), "10.1.2.3");
	const Array addresses = ip->get_resolve_item_addresses(id);
	ASSERT_EQ(addresses.size(), 1);
	EXPECT_EQ(str(String(addresses[0])), "10.1.2.3");
	ip->erase_resolve_item(id);

	// The answer was cached: the next query is done at once, no lookup.
	const int lookups = ip->lookups.load();
	const IP::ResolverID again = ip->resolve_hostname_queue_item("one");
	EXPECT_EQ(again, 0); // The lowest free slot.
	EXPECT_EQ(ip->get_resolve_item_status(again), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(ip->lookups.load(), lookups);
	ip->erase_resolve_item(again);

	// No answer: an error, an empty list, and no cache entry.
	const IP::ResolverID missing = ip->resolve_hostname_queue_item("nowhere");
	ASSERT_EQ(wait_answered(missing), IP::RESOLVER_STATUS_ERROR);
	{
		ErrorCapture capture;
		EXPECT_EQ(ip->get_resolve_item_addresses(missing).size(), 0);
		expect_report(capture, 0, "get_resolve_item_addresses", "Resolve of 'nowhere' didn't complete yet.", "");
	}
	ip->erase_resolve_item(missing);
	const IP::ResolverID missing_again = ip->resolve_hostname_queue_item("nowhere");
	EXPECT_EQ(wait_answered(missing_again), IP::RESOLVER_STATUS_ERROR);
	EXPECT_EQ(ip->lookups.load(), lookups + 2);
	ip->erase_resolve_item(missing_again);
}

TEST_F(IPTest, BadIdsAndEarlyReads) {
	const String message = "Too many concurrent DNS resolver queries (%d, but should be %d at most). Try performing less network requests at once.";
	{
		ErrorCapture capture;
		EXPECT_EQ(ip->get_resolve_item_status(256), IP::RESOLVER_STATUS_NONE);
		EXPECT_EQ(ip->get_resolve_item_status(-1), IP::RESOLVER_STATUS_NONE);
		EXPECT_FALSE(ip->get_resolve_item_address(300).is_valid());
		EXPECT_EQ(ip->get_resolve_item_addresses(-5).size(), 0);
		ip->erase_resolve_item(256);
		ASSERT_EQ(capture.count(), 5u);
		expect_report(capture, 0, "get_resolve_item_status", "Index p_id = 256 is out of bounds (IP::RESOLVER_MAX_QUERIES = 256).",
				"Too many concurrent DNS resolver queries (256, but should be 256 at most). Try performing less network requests at once.");
		expect_report(capture, 1, "get_resolve_item_status", "Index p_id = -1 is out of bounds (IP::RESOLVER_MAX_QUERIES = 256).",
				"Too many concurrent DNS resolver queries (-1, but should be 256 at most). Try performing less network requests at once.");
		EXPECT_EQ(capture.reports()[4].function, "erase_resolve_item");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(ip->get_resolve_item_status(7), IP::RESOLVER_STATUS_NONE);
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "get_resolve_item_status", "Condition status == IP::RESOLVER_STATUS_NONE", "");
	}
	{
		// A slot still waiting for its answer.
		ip->held = "slow";
		const IP::ResolverID id = ip->resolve_hostname_queue_item("slow");
		ip->wait_holding();
		ErrorCapture capture;
		EXPECT_EQ(ip->get_resolve_item_status(id), IP::RESOLVER_STATUS_WAITING);
		EXPECT_FALSE(ip->get_resolve_item_address(id).is_valid());
		EXPECT_EQ(ip->get_resolve_item_addresses(id).size(), 0);
		ASSERT_EQ(capture.count(), 2u);
		expect_report(capture, 0, "get_resolve_item_address", "Resolve of 'slow' didn't complete yet.", "");
		expect_report(capture, 1, "get_resolve_item_addresses", "Resolve of 'slow' didn't complete yet.", "");
		ip->release();
		wait_answered(id);
		ip->erase_resolve_item(id);
	}
}

TEST_F(IPTest, SlotsRunOut) {
	ip->held = "h0"; // Keeps the thread busy so every slot stays queued.
	for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
		EXPECT_EQ(ip->resolve_hostname_queue_item(vformat("h%d", i)), i);
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(ip->resolve_hostname_queue_item("h256"), IP::RESOLVER_INVALID_ID);
		ASSERT_EQ(capture.count(), 1u);
		expect_report(capture, 0, "resolve_hostname_queue_item", "Out of resolver queries", "", REPORT_WARNING);
	}
	ip->release();
	for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
		EXPECT_EQ(wait_answered(i), IP::RESOLVER_STATUS_ERROR);
		ip->erase_resolve_item(i);
	}
	EXPECT_EQ(ip->resolve_hostname_queue_item("one"), 0);
	wait_answered(0);
	ip->erase_resolve_item(0);
}

TEST_F(IPTest, AReusedSlotNeverTakesTheOldAnswer) {
	ip->held = "old";
	ip->table["old"] = { "10.0.0.1" };
	ip->table["new"] = { "10.0.0.2" };
	const IP::ResolverID first = ip->resolve_hostname_queue_item("old");
	ip->wait_holding(); // The thread is looking "old" up.
	ip->erase_resolve_item(first);
	const IP::ResolverID second = ip->resolve_hostname_queue_item("new");
	ASSERT_EQ(second, first);
	ip->release();
	ASSERT_EQ(wait_answered(second), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(str(ip->get_resolve_item_address(second)), "10.0.0.2");
	ip->erase_resolve_item(second);
	// The late answer of the erased query was thrown away whole, so "old"
	// is not cached either.
	EXPECT_EQ(ip->lookups.load(), 2);
	ip->resolve_hostname("old");
	EXPECT_EQ(ip->lookups.load(), 3);
}

TEST_F(IPTest, ManyThreadsQueueAndRead) {
	run_threads(4, [this](int p_index) {
		for (int i = 0; i < 20; i++) {
			const IP::ResolverID id = ip->resolve_hostname_queue_item(i % 2 ? "one" : "both");
			ASSERT_NE(id, IP::RESOLVER_INVALID_ID);
			IP::ResolverStatus status = ip->get_resolve_item_status(id);
			while (status == IP::RESOLVER_STATUS_WAITING) {
				std::this_thread::yield();
				status = ip->get_resolve_item_status(id);
			}
			EXPECT_EQ(status, IP::RESOLVER_STATUS_DONE);
			EXPECT_TRUE(ip->get_resolve_item_address(id).is_valid());
			ip->erase_resolve_item(id);
		}
	});
}

TEST_F(IPTest, LocalAddressesAndInterfacesInReverse) {
	List<IPAddress> list;
	ip->get_local_addresses(&list);
	ASSERT_EQ(list.size(), 3);
	EXPECT_EQ(str(list.front()->get()), "fe80:0:0:0:0:0:0:2");
	EXPECT_EQ(str(list.back()->get()), "10.0.0.1");

	const PackedStringArray texts = ip->local_address_texts();
	ASSERT_EQ(texts.size(), 3);
	EXPECT_EQ(str(texts[0]), "fe80:0:0:0:0:0:0:2");
	EXPECT_EQ(str(texts[1]), "10.0.0.2");

	const Array entries = ip->local_interface_entries();
	ASSERT_EQ(entries.size(), 2);
	EXPECT_EQ(entries.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	Dictionary b = entries[0];
	Dictionary a = entries[1];
	EXPECT_EQ(str(String(b["name"])), "b");
	EXPECT_EQ(str(String(a["friendly"])), "A");
	EXPECT_EQ(str(String(a["index"])), "1");
	const Array a_addresses = a["addresses"];
	ASSERT_EQ(a_addresses.size(), 2);
	EXPECT_EQ(str(String(a_addresses[0])), "10.0.0.2");
	EXPECT_EQ(str(String(a_addresses[1])), "10.0.0.1");
}

// The platform resolver, on names that need no outside network.
struct IPUnixTest : public ::testing::Test {
	ObjectEnvironment environment;
	IP *ip = nullptr;

	void SetUp() override {
		IPUnix::make_default();
		ip = IP::create();
		ASSERT_NE(ip, nullptr);
	}
	void TearDown() override { memdelete(ip); }
};

TEST_F(IPUnixTest, LocalhostResolvesOnTheResolverThread) {
	const IP::ResolverID id = ip->resolve_hostname_queue_item("localhost", IP::TYPE_IPV4);
	ASSERT_NE(id, IP::RESOLVER_INVALID_ID);
	IP::ResolverStatus status = ip->get_resolve_item_status(id);
	while (status == IP::RESOLVER_STATUS_WAITING) {
		std::this_thread::yield();
		status = ip->get_resolve_item_status(id);
	}
	ASSERT_EQ(status, IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(str(ip->get_resolve_item_address(id)), "127.0.0.1");
	ip->erase_resolve_item(id);

	// Literal addresses come back as they are, through the blocking form.
	EXPECT_EQ(str(ip->resolve_hostname("127.0.0.1", IP::TYPE_IPV4)), "127.0.0.1");
	const PackedStringArray v6 = ip->resolve_hostname_addresses("::1", IP::TYPE_IPV6);
	ASSERT_EQ(v6.size(), 1);
	EXPECT_EQ(str(v6[0]), "0:0:0:0:0:0:0:1");
}

TEST_F(IPUnixTest, LoopbackInterfaceIsListed) {
	HashMap<String, IP::InterfaceInfo> interfaces;
	ip->get_local_interfaces(&interfaces);
	ASSERT_TRUE(interfaces.has("lo"));
	const IP::InterfaceInfo &lo = interfaces["lo"];
	EXPECT_EQ(str(lo.name), "lo");
	EXPECT_NE(lo.index.to_int(), 0);
	EXPECT_TRUE(lo.addresses.find(IPAddress(String("127.0.0.1"))) != nullptr);

	List<IPAddress> local;
	ip->get_local_addresses(&local);
	EXPECT_TRUE(local.find(IPAddress(String("127.0.0.1"))) != nullptr);
}

} // namespace test_ip_threads
