// Sign-in end to end (see account_e2e.hpp for the set-up).
#include "e2e/account/account_e2e.hpp"

#include <future>

namespace nolt::e2e {
namespace {

using SignInE2E = AccountE2E;

// The plain path: one sign-in without renew, then its traces in the status, the browser log, the
// authorize request and the token form.
TEST_F(SignInE2E, SignInGivesASessionWhoseStatusTheCorePolls) {
    REQUIRE_KEYRING();
    auto harness = start_harness();
    const auto answer = harness->call("nolt_account_sign_in", json::object());
    // call() gives the whole answer as an object with "ok" or "err", while invoke() gives the bare
    // value or nothing on failure. Here the whole answer is wanted, so that a failure prints its
    // text.
    ASSERT_TRUE(answer.contains("ok")) << answer.dump() << " refusals: " << json(accounts.refusals()).dump();
    const json expected = {{"signedIn", true}, {"name", AccountWorld::kProfileName}, {"busy", false},
                           {"canRenew", false}, {"remembered", false},             {"vaultState", "not-saved"}};
    EXPECT_EQ(answer["ok"], expected);
    EXPECT_EQ(harness->invoke("nolt_account_status").value_or(json()), expected);
    // The browser helper writes its log on its own schedule, so the line for the delivered
    // callback may come after the command has answered. Reading the log without this wait would be
    // a race.
    ASSERT_TRUE(wait_for_browser("deliver"));
    // Comparing the whole vector also checks the count: the callback got exactly one response.
    EXPECT_EQ(log_lines("deliver"), std::vector<std::string>{"HTTP/1.1 200 OK"});

    // Without renew: the short scope, and nothing remembered.
    const auto authorize = accounts.last_authorize();
    // Stops the test here if no authorize request was seen, because the lines below dereference
    // the value.
    ASSERT_TRUE(authorize);
    EXPECT_EQ(authorize->scope, "XboxLive.signin");
    EXPECT_EQ(authorize->prompt, "select_account");
    // no_entry is a definite answer from the keyring; a store that failed to answer would not pass
    // for an empty one.
    EXPECT_EQ(stored_entry().outcome, platform::CredentialOutcome::no_entry);
    // The verifier travels only in the token request, never in the address.
    std::string verifier;
    // The form is a list of pairs, so the verifier is searched for by key. If it is absent the
    // string stays empty and the length check stops the test.
    for (const auto& [key, value] : accounts.last_token_form()) {
        if (key == "code_verifier") verifier = value;
    }
    // 32 bytes in unpadded base64url take 43 characters (256 bits at 6 per character, rounded up),
    // which is also the shortest verifier PKCE allows.
    ASSERT_EQ(verifier.size(), 43u);
    EXPECT_EQ(authorize->raw_query.find(verifier), std::string::npos);
    // The state does travel in the address, so reusing the verifier as the state would give it
    // away there.
    EXPECT_NE(authorize->state, verifier);
    EXPECT_TRUE(accounts.refusals().empty()) << json(accounts.refusals()).dump();
}

// Follows one renewable record through its life: stored by the sign-in, read back from the keyring
// between two processes, then removed by the second one.
TEST_F(SignInE2E, RenewAndRememberKeepTheRecordForTheNextRunUntilForgotten) {
    REQUIRE_KEYRING();
    {
        auto harness = start_harness();
        const auto answer = harness->call("nolt_account_sign_in", {{"renew", true}});
        ASSERT_TRUE(answer.contains("ok")) << answer.dump();
        EXPECT_EQ(answer["ok"]["canRenew"], true);
        EXPECT_EQ(answer["ok"]["remembered"], true);
        EXPECT_EQ(answer["ok"]["vaultState"], "saved");
        EXPECT_EQ(accounts.last_authorize()->scope, "XboxLive.signin offline_access");
        // The sign-in has already saved the record, so this checks that an explicit remember on
        // top of it succeeds too and does not fail as a duplicate.
        EXPECT_TRUE(harness->invoke("nolt_account_remember").has_value());
        EXPECT_EQ(harness->finish(), 0);
    }
    // The next run finds the renewable record in the keyring.
    const auto stored = stored_entry();
    // The secret is parsed below only if the entry was really read; any other outcome ends the
    // test with the outcome in its message.
    ASSERT_EQ(stored.outcome, platform::CredentialOutcome::ok);
    const auto record = json::parse(stored.secret, nullptr, false);
    ASSERT_TRUE(record.is_object()) << stored.secret;
    // Dumping the parsed record again must give the same bytes. That holds only if the stored text
    // has no extra spaces and its keys are already sorted, as the json type keeps them.
    EXPECT_EQ(stored.secret, record.dump()) << "compact, keys in byte order";
    EXPECT_EQ(record["kind"], "renewable");
    EXPECT_EQ(record["auto"], true);
    EXPECT_EQ(record["client"], AccountWorld::kClientId);
    EXPECT_EQ(record["uuid"], AccountWorld::kProfileId);
    const auto issued = accounts.issued_tokens();
    // Checks membership and not one fixed value, since the fake services make up the token at run
    // time. It proves that the stored token came from them and was not altered on the way.
    EXPECT_NE(std::find(issued.begin(), issued.end(), record["refresh"].get<std::string>()), issued.end());
    // A renewable record holds only the means to get a new session; the access token itself stays
    // out of the keyring.
    EXPECT_FALSE(record.contains("access"));

    auto next = start_harness();
    // Forgetting is done by a process that did not write the entry, so it has to find the entry in
    // the keyring by itself.
    EXPECT_EQ(next->invoke("nolt_account_forget").value_or(json("failed")), json(nullptr));
    EXPECT_EQ(stored_entry().outcome, platform::CredentialOutcome::no_entry);
    EXPECT_EQ(next->invoke("nolt_account_status").value_or(json())["vaultState"], "not-saved");
}

TEST_F(SignInE2E, SignOutRemovesTheRememberedEntryAndTheSession) {
    REQUIRE_KEYRING();
    auto harness = start_harness();
    ASSERT_TRUE(harness->call("nolt_account_sign_in", {{"renew", true}}).contains("ok"));
    // Makes the later no_entry meaningful: without an entry at this point, a sign-out that removed
    // nothing would pass as well.
    ASSERT_EQ(stored_entry().outcome, platform::CredentialOutcome::ok);
    EXPECT_EQ(harness->invoke("nolt_account_sign_out").value_or(json("failed")), json(nullptr));
    EXPECT_EQ(stored_entry().outcome, platform::CredentialOutcome::no_entry);
    // The same status as before a sign-in: sign-out drops the session along with the entry, so
    // renewability and name must be gone too.
    const json signed_out = {{"signedIn", false}, {"name", nullptr},      {"busy", false},
                             {"canRenew", false}, {"remembered", false}, {"vaultState", "not-saved"}};
    EXPECT_EQ(harness->invoke("nolt_account_status").value_or(json()), signed_out);
}

// Each forged kind is a request the local listener must answer with 400 while it keeps waiting. If
// one of them ended the wait, the real callback would find no listener and the sign-in could not
// succeed.
TEST_F(SignInE2E, ForgedAndMalformedCallbacksAreRefusedWithoutEndingTheWait) {
    REQUIRE_KEYRING();
    const std::vector<std::string> forged = {"wrong-state", "doubled-host", "no-host",      "ip-host",     "post",
                                             "fragment",    "wrong-path",   "over-long",    "invalid-utf8", "doubled-code"};
    std::string args;
    // Builds one option pair per kind, such as "--forge wrong-state --forge doubled-host ", so a
    // single browser run sends the whole list.
    for (const auto& kind : forged) args += "--forge " + kind + " ";
    auto harness = start_harness(args);
    const auto answer = harness->call("nolt_account_sign_in", json::object());
    ASSERT_TRUE(answer.contains("ok")) << answer.dump() << "\n" << read_text(browser_log);
    EXPECT_EQ(answer["ok"]["signedIn"], true);
    ASSERT_TRUE(wait_for_browser("deliver"));
    // One response per kind is expected, so a forged request that was dropped, or answered twice,
    // fails here just as an accepted one does.
    for (const auto& kind : forged) EXPECT_EQ(log_lines(kind), std::vector<std::string>{"HTTP/1.1 400 Bad Request"}) << kind;
    EXPECT_EQ(log_lines("deliver"), std::vector<std::string>{"HTTP/1.1 200 OK"});
}

// Needs no keyring, since no sign-in here gets as far as a session that could be stored. Each
// block starts its own harness with the browser behaviour it needs.
TEST_F(SignInE2E, DeclinedCancelledAndTimedOutSignInsEndWithTheirTexts) {
    accounts.decline_authorize(true);
    {
        auto harness = start_harness();
        // A refusal by the user still comes back as a proper callback: the browser gets its 200
        // page, while the command ends with an error.
        EXPECT_EQ(harness->call("nolt_account_sign_in", json::object()), json({{"err", "Logowanie odrzucone lub anulowane przez Microsoft."}}));
        ASSERT_TRUE(wait_for_browser("deliver"));
        EXPECT_EQ(log_lines("deliver"), std::vector<std::string>{"HTTP/1.1 200 OK"});
        EXPECT_EQ(harness->invoke("nolt_account_status").value_or(json())["busy"], false);
    }
    accounts.decline_authorize(false);
    // The log still holds the first browser's lines; they must not be taken for those of the
    // browser started next.
    fs::remove(browser_log);
    {
        // The browser opens but returns no callback, so a sign-in stays pending until it is
        // cancelled or runs out of time.
        auto harness = start_harness("--no-deliver");
        // Cancel with nothing running changes nothing.
        EXPECT_EQ(harness->invoke("nolt_account_cancel").value_or(json("failed")), json(nullptr));
        // The call blocks until the sign-in ends, so it runs on another thread while this one
        // polls and cancels. The future is declared after the harness and is therefore destroyed
        // first; its destructor waits for the task, so the captured reference stays valid even if
        // an assertion leaves early.
        auto sign_in = std::async(std::launch::async, [&] { return harness->call("nolt_account_sign_in", json::object()); });
        // Cancelling before the browser is open could reach the core before the sign-in has begun,
        // and cancel would then change nothing.
        ASSERT_TRUE(wait_for_browser());
        EXPECT_EQ(harness->invoke("nolt_account_status").value_or(json())["busy"], true);
        EXPECT_EQ(harness->invoke("nolt_account_cancel").value_or(json("failed")), json(nullptr));
        // get() joins the thread, so the first sign-in has fully ended before the next one is
        // started.
        EXPECT_EQ(sign_in.get(), json({{"err", "Logowanie anulowane."}}));
        // A second sign-in runs again after the cancelled one.
        fs::remove(browser_log);
        auto again = std::async(std::launch::async, [&] { return harness->call("nolt_account_sign_in", json::object()); });
        ASSERT_TRUE(wait_for_browser());
        // The second request is refused at once and leaves the first alone, which is still pending
        // and ends below with the cancel text.
        EXPECT_EQ(harness->call("nolt_account_sign_in", json::object()), json({{"err", "Logowanie już trwa."}}));
        // Its answer is not looked at; the text from again.get() shows that the cancel took
        // effect.
        harness->invoke("nolt_account_cancel");
        EXPECT_EQ(again.get(), json({{"err", "Logowanie anulowane."}}));
    }
    {
        // A wait of 400 ms together with a browser that delivers nothing lets the time limit
        // expire quickly.
        auto harness = start_harness("--no-deliver", R"({"signInWaitMs": 400})");
        EXPECT_EQ(harness->call("nolt_account_sign_in", json::object()), json({{"err", "Czas logowania minął. Spróbuj ponownie."}}));
    }
}

// /bin/false starts but exits with a failure status, so this covers a browser command that runs
// and reports failure. Busy must be cleared afterwards, or later sign-ins would be turned away as
// already running.
TEST_F(SignInE2E, ABrowserThatCannotOpenGivesItsText) {
    auto harness = start_harness("", R"({"browserProgram": "/bin/false"})");
    EXPECT_EQ(harness->call("nolt_account_sign_in", json::object()), json({{"err", "Nie udało się otworzyć domyślnej przeglądarki."}}));
    EXPECT_EQ(harness->invoke("nolt_account_status").value_or(json())["busy"], false);
}

TEST_F(SignInE2E, NoClientIdMeansNoSignIn) {
    // The last character of the id is "g", which is not a hexadecimal digit, so the value has the
    // shape of a UUID without being one. It is reported as invalid and handled as no id at all.
    auto harness = start_harness("", R"({"oauth_client_id": "8d3c6b2a-51f0-4e7c-9a1d-3b5e6f70819g"})");
    const json readiness = {{"clientId", nullptr}, {"clientIdInvalid", true}, {"redirectUri", "http://localhost"},
                            {"approval", "unverified"}, {"loginAvailable", false}};
    EXPECT_EQ(harness->invoke("nolt_auth_readiness").value_or(json()), readiness);
    // The command refuses by itself, so a caller that ignores `loginAvailable` still cannot start
    // a sign-in.
    EXPECT_EQ(harness->call("nolt_account_sign_in", json::object()),
              json({{"err", "Brak zatwierdzonego identyfikatora NOLT w konfiguracji kompilacji."}}));
}

// `arrange` receives both fakes because the failures come from two places: transport and status
// faults are set on the world, replaced response bodies on the account services.
struct ServiceFailure {
    const char* name;
    std::function<void(fakeworld::FakeWorld&, AccountWorld&)> arrange;
    const char* message;
};

// The cases follow the chain in order: Microsoft token, Xbox user token, XSTS, game login,
// profile. Each text starts with its service or names the value that was wrong, so the exact match
// also shows at which step the chain stopped.
TEST_F(SignInE2E, EveryServiceFailureGivesItsLabelledTextAndStoresNothing) {
    const Settings hosts;
    const std::string token = "/consumers/oauth2/v2.0/token";
    // The returned function copies host, path and fault. It runs later from the table, when the
    // parameters of this call are gone.
    const auto fault = [](std::string host, std::string path, Fault f) {
        return [=](fakeworld::FakeWorld& w, AccountWorld&) { w.set_fault(host, path, f); };
    };
    const auto replace = [](AccountStep step, std::string body) {
        return [=](fakeworld::FakeWorld&, AccountWorld& a) { a.replace_answer(step, body); };
    };
    // Left open after "expires_in": so that each case appends only a number and the closing brace.
    // 86400.0 is refused although 86401 is the case for too long, and 1e3, which is 1000, lies
    // between the refused 120 and 86401; so the written form counts, not just the value.
    const std::string login_base = R"({"access_token":"fake-mc-replaced","token_type":"Bearer","expires_in":)";
    // The two size cases cover both ways a body can be too large: 2 << 20 announces 2 MiB in its
    // length, while (1 << 20) + 1 is 1048577 bytes, one over the limit, and shows only while the
    // body is read.
    const ServiceFailure cases[] = {
        {"token 503", fault(hosts.microsoft_login_host, token, Fault::answer_status(503)),
         "Microsoft: HTTP 503. Sprawdź konto, wymagane zgody i konfigurację AppID."},
        {"token malformed", replace(AccountStep::token, "{\"access_token\":"), "Microsoft: nieprawidłowa odpowiedź."},
        {"token without access token", replace(AccountStep::token, R"({"token_type":"Bearer"})"),
         "Usługa nie zwróciła prawidłowego poświadczenia."},
        {"user token 401", fault(hosts.xbox_user_host, "/user/authenticate", Fault::answer_status(401)),
         "Xbox Live: HTTP 401. Sprawdź konto, wymagane zgody i konfigurację AppID."},
        {"user token announced over 1 MiB", fault(hosts.xbox_user_host, "/user/authenticate", Fault::of(Fault::Kind::over_cap_with_length, 2 << 20)),
         "Xbox Live: zbyt duża odpowiedź."},
        {"xsts over 1 MiB unannounced", fault(hosts.xbox_xsts_host, "/xsts/authorize", Fault::of(Fault::Kind::over_cap_chunked, (1 << 20) + 1)),
         "Xbox XSTS: zbyt duża odpowiedź."},
        {"xsts dropped", fault(hosts.xbox_xsts_host, "/xsts/authorize", Fault::of(Fault::Kind::drop)),
         "Xbox XSTS: odczyt odpowiedzi nie powiódł się."},
        {"xsts without claims", replace(AccountStep::xsts, R"({"Token":"fake-x","DisplayClaims":{"xui":[]}})"),
         "Xbox nie potwierdził tożsamości."},
        {"game login malformed", replace(AccountStep::game_login, "<html>"), "Minecraft Services: nieprawidłowa odpowiedź."},
        {"expires_in float", replace(AccountStep::game_login, login_base + "86400.0}"), "Nieprawidłowa ważność sesji."},
        {"expires_in exponent", replace(AccountStep::game_login, login_base + "1e3}"), "Nieprawidłowa ważność sesji."},
        {"expires_in too short", replace(AccountStep::game_login, login_base + "120}"), "Nieprawidłowa ważność sesji."},
        {"expires_in too long", replace(AccountStep::game_login, login_base + "86401}"), "Nieprawidłowa ważność sesji."},
        {"profile 404", fault(hosts.minecraft_services_host, "/minecraft/profile", Fault::answer_status(404)),
         "Profil Minecraft: HTTP 404. Sprawdź konto, wymagane zgody i konfigurację AppID."},
        {"profile name", replace(AccountStep::profile, R"({"id":"6f2a9c41d8e34b7a95c0e1f2a3b4c5d6","name":"no-dashes"})"),
         "Nieprawidłowa nazwa profilu Minecraft."},
        {"profile id", replace(AccountStep::profile, R"({"id":"00000000000000000000000000000000","name":"Valid_Name"})"),
         "Nieprawidłowy identyfikator profilu Minecraft."},
    };
    // One process serves all the cases, so each failure must also leave it ready for another
    // sign-in.
    auto harness = start_harness();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before every case. A token fault left over from the first one would stop the
        // later chains at Microsoft, and their own step would not be reached.
        world.clear_faults();
        accounts.clear_replacements();
        c.arrange(world, accounts);
        // Asks for renew, since that form is stored by the sign-in itself; only then does an empty
        // keyring show that the failure prevented the write.
        EXPECT_EQ(harness->call("nolt_account_sign_in", {{"renew", true}}), json({{"err", c.message}}));
        const auto status = harness->invoke("nolt_account_status").value_or(json());
        EXPECT_EQ(status["signedIn"], false);
        EXPECT_EQ(status["name"], nullptr);
        EXPECT_EQ(status["busy"], false);
        // The keyring check is optional, so the texts and the status are still tested on a machine
        // without one.
        if (keyring_available()) {
            EXPECT_EQ(stored_entry().outcome, platform::CredentialOutcome::no_entry);
        }
    }
}

TEST_F(SignInE2E, UnreachableServicesGiveTheirTexts) {
    const Settings hosts;
    // The two hosts fail at different depths: the first at the exchange of the code, the second
    // only after the Microsoft and Xbox steps have succeeded.
    const std::pair<std::string, std::string> cases[] = {
        {hosts.microsoft_login_host, "Microsoft: wymiana kodu nie powiodła się."},
        {hosts.minecraft_services_host, "Minecraft Services: nie udało się połączyć."},
    };
    for (const auto& [host, message] : cases) {
        SCOPED_TRACE(host);
        // The browser reaches the authorize page; the core then finds the host closed.
        auto harness = start_harness("", "", {host + ":443:127.0.0.1:1"});
        EXPECT_EQ(harness->call("nolt_account_sign_in", json::object()), json({{"err", message}}));
    }
}

TEST_F(SignInE2E, NoTokenReachesAFileStandardErrorOrAnAnswer) {
    REQUIRE_KEYRING();
    std::string answers;
    {
        auto harness = start_harness();
        // The sign-in comes first so that tokens exist when the other commands answer. call() is
        // used because its error texts must be free of tokens as well.
        for (const auto& [command, args] : std::vector<std::pair<std::string, json>>{
                 {"nolt_account_sign_in", {{"renew", true}}},
                 {"nolt_account_remember", json::object()},
                 {"nolt_account_status", json::object()},
                 {"nolt_auth_readiness", json::object()},
                 {"nolt_game_status", json::object()}}) {
            answers += harness->call(command, args).dump() + "\n";
        }
        // The process has ended before its standard error and data directory are read, so nothing
        // written on the way out is missed.
        EXPECT_EQ(harness->finish(), 0);
    }
    const auto tokens = accounts.issued_tokens();
    // Without a lower bound an empty list would let the search below pass without looking for
    // anything.
    ASSERT_GE(tokens.size(), 6u);  // code, Microsoft access and refresh, user, XSTS, game
    std::vector<std::pair<std::string, std::string>> places = {{"answers", answers}, {"standard error", read_text(harness_stderr)}};
    // Walks the whole data directory and not a list of known names, so a file added later is
    // searched too.
    for (const auto& file : fs::recursive_directory_iterator(data_dir)) {
        if (file.is_regular_file()) places.emplace_back(file.path().string(), read_text(file.path()));
    }
    for (const auto& [place, text] : places) {
        for (const auto& token : tokens) EXPECT_EQ(text.find(token), std::string::npos) << token << " in " << place;
        // The search for whole tokens misses one that was cut short; looking for the marker also
        // catches a leading piece of a token that begins with it.
        EXPECT_EQ(text.find("fake-"), std::string::npos) << place;
    }
}

}  // namespace
}  // namespace nolt::e2e
