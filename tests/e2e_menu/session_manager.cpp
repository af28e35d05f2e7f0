// A session manager for tests: it speaks the X session-management protocol (XSMP) over ICE
// to the clients that connect and is driven line by line on stdin:
//   save      ask every client to save for a log-out ("SaveYourself", shutdown)
//   cancel    tell every client the log-out was cancelled ("ShutdownCancelled")
//   die       tell every client to end ("Die")
// It reports on stdout, one line each: "listening <SESSION_MANAGER value>", "registered",
// "save-done <1|0>", "closed".
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int _IceTransNoListen(const char* protocol);  // libICE: listen on local sockets only

namespace {

std::vector<SmsConn> clients;
std::vector<IceConn> connections;

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

Bool AnyHost(char*) { return True; }  // the socket is local and private to the test
void IgnoreIoError(IceConn) {}

Status RegisterClient(SmsConn client, SmPointer, char* previousId) {
    char* id = SmsGenerateClientID(client);
    SmsRegisterClientReply(client, id ? id : const_cast<char*>("figurine-test-client"));
    std::free(id);
    std::free(previousId);
    Say("registered");
    return 1;
}
void InteractRequest(SmsConn client, SmPointer, int) { SmsInteract(client); }
void InteractDone(SmsConn, SmPointer, Bool) {}
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void SaveYourselfPhase2Request(SmsConn client, SmPointer) { SmsSaveYourselfPhase2(client); }
void SaveYourselfDone(SmsConn, SmPointer, Bool success) { Say(success ? "save-done 1" : "save-done 0"); }
void CloseConnection(SmsConn client, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    std::erase(clients, client);
    SmsCleanUp(client);
    Say("closed");
}
void SetProperties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
    std::free(properties);
}
void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
}
void GetProperties(SmsConn client, SmPointer) { SmsReturnProperties(client, 0, nullptr); }

Status NewClient(SmsConn client, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
    clients.push_back(client);
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client = {RegisterClient, nullptr};
    callbacks->interact_request = {InteractRequest, nullptr};
    callbacks->interact_done = {InteractDone, nullptr};
    callbacks->save_yourself_request = {SaveYourselfRequest, nullptr};
    callbacks->save_yourself_phase2_request = {SaveYourselfPhase2Request, nullptr};
    callbacks->save_yourself_done = {SaveYourselfDone, nullptr};
    callbacks->close_connection = {CloseConnection, nullptr};
    callbacks->set_properties = {SetProperties, nullptr};
    callbacks->delete_properties = {DeleteProperties, nullptr};
    callbacks->get_properties = {GetProperties, nullptr};
    return 1;
}

void Command(const std::string& line) {
    for (SmsConn client : clients) {
        if (line == "save") SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleAny, False);
        else if (line == "cancel") SmsShutdownCancelled(client);
        else if (line == "die") SmsDie(client);
        IceFlush(SmsGetIceConnection(client));
    }
}

}  // namespace

int main() {
    char error[256] = "";
    IceSetIOErrorHandler(IgnoreIoError);
    if (!SmsInitialize("figurine-test", "1.0", NewClient, nullptr, AnyHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    _IceTransNoListen("tcp");
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i) IceSetHostBasedAuthProc(listeners[i], AnyHost);
    char* ids = IceComposeNetworkIdList(count, listeners);
    std::printf("listening %s\n", ids);
    std::fflush(stdout);
    std::free(ids);

    std::string input;
    for (;;) {
        std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}};
        for (int i = 0; i < count; ++i) fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        for (IceConn connection : connections) fds.push_back({IceConnectionNumber(connection), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) break;  // the test has gone
            input.append(buffer, std::size_t(got));
            for (std::size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1))
                Command(input.substr(0, end));
        }
        for (int i = 0; i < count; ++i) {
            if (!fds[1 + i].revents) continue;
            IceAcceptStatus status;
            if (IceConn connection = IceAcceptConnection(listeners[i], &status)) connections.push_back(connection);
        }
        const std::vector<IceConn> polled = connections;
        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (!fds[1 + count + i].revents) continue;
            if (IceProcessMessages(polled[i], nullptr, nullptr) == IceProcessMessagesIOError ||
                IceConnectionStatus(polled[i]) == IceConnectIOError) {
                IceSetShutdownNegotiation(polled[i], False);
                IceCloseConnection(polled[i]);
                std::erase(connections, polled[i]);
            }
        }
    }
    IceFreeListenObjs(count, listeners);
    return 0;
}
