#pragma once
#include "app/tour/TourDriver.h"

// One walk per part of the app, in the order a first-time user meets them. Each starts and ends
// on the home screen (with any ad closed), so they can be reordered or left out.
void TourStart(TourDriver& tour);    // loading, consent, intro pages, home
void TourSettings(TourDriver& tour); // settings opened and closed
void TourLanguage(TourDriver& tour); // the language list, opened from the settings
void TourCalls(TourDriver& tour);    // call list, ringing, the video call, the ended step
void TourSoundBoard(TourDriver& tour); // the sound board: list, a song playing, back
void TourChat(TourDriver& tour);      // chat list, a conversation answering, the incoming-chat note
void TourFeed(TourDriver& tour);       // the short videos: list, a clip playing, the unlock popup
void TourAR(TourDriver& tour);         // AR with each character, idle, dancing, attacking, turned
void TourCameraPermission(TourDriver& tour); // the camera refused: the no-permission popup
void TourRecording(TourDriver& tour);        // AR mode: recording, the save popup, the album, the viewer
void TourNoInternet(TourDriver& tour);       // the connection lost: the no-internet notice, then back online
void TourNative(TourDriver& tour);           // the full-screen native ad after an interstitial, a native row in a list
void TourRating(TourDriver& tour);           // calls until the rating prompt: four stars chosen, rated
void TourAppOpenOnResume(TourDriver& tour);  // the app to the background and back: the app-open ad
