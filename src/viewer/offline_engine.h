#pragma once

namespace handbook {

// Takes the network away from the web engine, for every profile and page of the process: the
// handbook's pages come from the program's own scheme and local files, so the engine never needs
// a connection, and a page of a content folder must not be able to make one. The engine is started
// with a proxy for every address (loopback included) that cannot be reached, a host resolver that
// finds no name, WebRTC without any UDP that bypasses that proxy, and its background, prefetch and
// ping traffic off. What a page then asks of the web fails inside the engine, whatever way it asks
// (navigation, sub-resource, WebSocket, WebRTC, beacon), so no filter per channel is needed.
// Call before the application object exists; calling it again changes nothing.
void keepEngineOffline();

} // namespace handbook
